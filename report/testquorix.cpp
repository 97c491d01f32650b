// Prints the summary of the processor's snapshot, then every CPUID record
// with its decoded fields.
#include "line_block.h"
#include "output_check.h"
#include "report.h"

namespace {
constexpr const char* ProgramName = sizeof(void*) == 8 ? "testquorix64" : "testquorix";
}  // namespace

int main() {
    // The report reaches standard output a block at a time, each in one write.
    const quorix::Sink standard_output{quorix::write_standard_output, nullptr};
    quorix::PrintReport(quorix::QUORIX::Shared(), standard_output);
    return quorix::finish_output(ProgramName, 0);
}
