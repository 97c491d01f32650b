#include "isa_checks.h"

#include "fuzz_check.h"
#include "fuzz_processor.h"
#include "isa_sets.h"
#include "json_check.h"
#include "report_sink.h"
#include "snapshot_view.h"
#include "summary.h"

namespace fuzz {

namespace {

void check_level(const quorix::Level& level, std::int32_t highest) {
    FUZZ_CHECK(level.hardware >= 0 && level.hardware <= highest);
    FUZZ_CHECK(level.usable >= 0 && level.usable <= level.hardware);
}

// Usable only what the hardware reports, and only with its state enabled.
void check_sets(const quorix::QUORIX& q) {
    using namespace quorix;
    const bool osxsave = q.Field(code::OSXSAVE) != 0;
    if (!osxsave) FUZZ_CHECK(q.XCR0() == 0);
    for (const IsaSet& set : IsaSets) {
        const Support s = q.SupportOf(set);
        const RegSet regs = q.Registers(field_leaf(set.code), field_subleaf(set.code));
        FUZZ_CHECK(s.hardware == (extract_field(&regs, set.code) != 0));
        FUZZ_CHECK(!s.usable || s.hardware);
        if (set.state == OsState::None) FUZZ_CHECK(s.usable == s.hardware);
        // The kernel's consent alone (shstk, ibt) has no flag and no XCR0 bits.
        if (set.state != OsState::None && !state_rule(set.state).kernel_enables && s.usable) {
            // Its state's flag is set (OSXSAVE for an XCR0 state) and XCR0 holds it.
            const StateRule& rule = state_rule(set.state);
            const RegSet flag = q.Registers(field_leaf(rule.enabled), field_subleaf(rule.enabled));
            FUZZ_CHECK(extract_field(&flag, rule.enabled) != 0 && (q.XCR0() & rule.xcr0) == rule.xcr0);
            FUZZ_CHECK(rule.xcr0 == 0 || osxsave);
        }
    }
}

void check_levels(const quorix::QUORIX& q) {
    using namespace quorix;
    check_level(q.X8664Level(), MaxX8664Level);
    check_level(q.AVX10(), 255);
    FUZZ_CHECK(q.AVX10().usable == 0 || q.AVX10().usable == q.AVX10().hardware);
    if (q.X8664Level().usable >= 3) FUZZ_CHECK(q.SupportOf(quorix::isa::avx2).usable);
    if (q.X8664Level().usable >= 4) FUZZ_CHECK(q.SupportOf(quorix::isa::avx512vl).usable);
}

// The JSON is valid and the summary complete, whatever the processor said.
void check_writers(const quorix::QUORIX& q) {
    using namespace quorix;
    {
        LineBlock out(begin_capture());
        WriteJson(out, q);
    }
    Printed printed = end_capture();
    FUZZ_CHECK(printed.complete);
    FUZZ_CHECK(valid_json(printed.text, printed.size));

    {
        LineBlock out(begin_capture());
        SnapshotView view{q};
        WriteSummary(out, view);
    }
    printed = end_capture();
    // The processor's texts are escaped: nothing reaches a terminal raw.
    FUZZ_CHECK(printed.complete && printable_lines(printed));
}

}  // namespace

void isa_checked(const quorix::QUORIX& q) {
    const int executions = log().count;
    check_sets(q);
    check_levels(q);
    check_writers(q);
    // The answers and the writers read the snapshot alone.
    FUZZ_CHECK(log().count == executions);
}

}  // namespace fuzz
