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

bool printable_lines(const Printed& printed) {
    if (printed.size == 0 || printed.text[printed.size - 1] != '\n') return false;
    for (std::size_t i = 0; i < printed.size; ++i) {
        const char c = printed.text[i];
        if (c != '\t' && c != '\n' && (c < ' ' || c > '~')) return false;
    }
    return true;
}

}  // namespace fuzz
