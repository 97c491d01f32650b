#include "quorix.h"
