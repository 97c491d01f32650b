// The class-based report on a processor that answers anything: a refresh as
// Shared does it, then the whole report, the instruction sets and levels,
// and the quorix program's summary and JSON, on every input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "fuzz_processor.h"
#include "isa_checks.h"
#include "quorix.h"
#include "report.h"
#include "snapshot_checks.h"

namespace {

quorix::QUORIX snapshot;

// Each record is the answer of one execution of its leaf and sub-leaf, in
// the order of the executions.
void check_records_were_answers(const quorix::QUORIX& q, const fuzz::ProcessorLog& log) {
    int n = 0;
    for (int i = 0; i < q.InfoCount(); ++i) {
        const quorix::InfoRecord& record = q.Info[i];
        while (n < log.count && (fuzz::execution(n).leaf != record.leaf ||
                                 fuzz::execution(n).subleaf != record.subleaf))
            ++n;
        FUZZ_CHECK(n < log.count);
        FUZZ_CHECK(fuzz::execution(n).regs == record.regs);
        ++n;
    }
}

void check_vendor_is_leaf0(const quorix::QUORIX& q) {
    const quorix::RegSet& leaf0 = fuzz::execution(0).regs;
    const std::uint32_t words[3] = {leaf0[quorix::EBX], leaf0[quorix::EDX], leaf0[quorix::ECX]};
    char expected[12];
    quorix::registers_to_text(expected, words, 3);
    FUZZ_CHECK(std::memcmp(q.Vendor(), expected, 12) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::load(data, size);
    fuzz::refresh_checked(snapshot);
    const fuzz::ProcessorLog& log = fuzz::log();
    FUZZ_CHECK(log.count <= quorix::MaxRefreshExecutions);
    FUZZ_CHECK(log.xcr0_reads <= 1);
    const int scan_executions = log.count;
    // Only the scan executes CPUID: the report reads the snapshot.
    fuzz::report_checked(snapshot);
    FUZZ_CHECK(log.count == scan_executions);
    check_records_were_answers(snapshot, log);
    check_vendor_is_leaf0(snapshot);
    fuzz::isa_checked(snapshot);
    return 0;
}
