// Prints the summary of the processor's snapshot, then every CPUID record
// with its decoded fields.
#include "report.h"

int main() {
    quorix::PrintReport(quorix::QUORIX::Shared());
    return 0;
}
