#include "cache_descriptor_text.h"
