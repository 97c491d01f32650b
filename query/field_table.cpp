#include "field_table.h"
