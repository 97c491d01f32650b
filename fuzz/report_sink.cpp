#include "report_sink.h"

#include <cstring>

namespace fuzz {

namespace {

// Far more than a full snapshot prints: 256 records with their catalogue
// rows and descriptor lines stay under 1 MiB.
constexpr std::size_t SinkBytes = 8u << 20;
char sink_bytes[SinkBytes];
std::size_t used = 0;
bool overflowed = false;

void write_to_memory(void*, const char* bytes, std::size_t size) {
    if (size > SinkBytes - used) {
        overflowed = true;
        size = SinkBytes - used;
    }
    std::memcpy(sink_bytes + used, bytes, size);
    used += size;
}

}  // namespace

quorix::Sink begin_capture() {
    used = 0;
    overflowed = false;
    return quorix::Sink{write_to_memory, nullptr};
}

Printed end_capture() { return {sink_bytes, used, !overflowed}; }

}  // namespace fuzz
