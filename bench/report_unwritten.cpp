// testquorix64 with its report composed but not written: the same static
// start-up, refresh and probes, and every line of the report handed to a sink
// that drops it. Between scan only and testquorix64 it parts what composing
// the report costs from what writing it to standard output costs.
#include <cstddef>

#include "line_block.h"
#include "quorix.h"
#include "report.h"

namespace {
void drop(void*, const char*, std::size_t) {}
}  // namespace

int main() {
    quorix::PrintReport(quorix::QUORIX::Shared(), quorix::Sink{drop, nullptr});
    return 0;
}
