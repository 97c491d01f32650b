#include "report_sink.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// Far more than a full snapshot prints: 256 records with their catalogue
// rows and descriptor lines stay under 1 MiB.
constexpr std::size_t SinkBytes = 8u << 20;
char sink_bytes[SinkBytes];
std::FILE* sink = nullptr;
std::FILE* real_stdout = nullptr;

}  // namespace

void begin_capture() {
    if (sink == nullptr) {
        sink = fmemopen(sink_bytes, SinkBytes, "w");
        if (sink == nullptr) std::abort();
        real_stdout = stdout;
    }
    std::rewind(sink);
    // The C library lets its standard streams be assigned.
    stdout = sink;
}

Printed end_capture() {
    std::fflush(sink);
    const long end = std::ftell(sink);
    stdout = real_stdout;
    const std::size_t size = end < 0 ? 0 : static_cast<std::size_t>(end);
    return {sink_bytes, size, size + 1 < SinkBytes};
}

}  // namespace fuzz
