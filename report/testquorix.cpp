// Prints the summary of the processor's snapshot, then every CPUID record
// with its decoded fields.
#include "output_check.h"
#include "report.h"

namespace {
constexpr const char* ProgramName = sizeof(void*) == 8 ? "testquorix64" : "testquorix";
}  // namespace

int main() {
    quorix::PrintReport(quorix::QUORIX::Shared());
    return quorix::finish_output(ProgramName, 0);
}
