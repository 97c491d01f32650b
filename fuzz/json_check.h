// A strict check of JSON text (RFC 8259): one value, and nothing after it
// but white space. For the fuzz targets, which hold the quorix writer's
// output to it on every input.
#ifndef QUORIX_FUZZ_JSON_CHECK_H
#define QUORIX_FUZZ_JSON_CHECK_H

#include <cstddef>

namespace fuzz {

bool valid_json(const char* text, std::size_t size);

}  // namespace fuzz

#endif
