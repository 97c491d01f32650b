// Each processor of a side asked as quorix --check asks the processor of a
// dump: its records refreshed into a snapshot, what the recording cannot
// tell unknown.
#include <cstring>

#include "diff_side.h"
#include "identity_bits.h"
#include "identity_lines.h"
#include "isa_rules.h"
#include "snapshot_view.h"
#include "summary.h"

namespace quorix::diff {

namespace {

// The program asks one processor at a time: one snapshot and one recording
// of a processor, in static storage as the program's others.
QUORIX snapshot;
replay::ProcessorRecording processor;

Gaps gaps_of(const replay::ProcessorRecording& recorded) {
    Gaps gaps;
    gaps.lacks_leaf = [](const void* dump, std::uint32_t leaf, std::uint32_t subleaf) {
        return replay::undecidable(*static_cast<const replay::ProcessorRecording*>(dump), leaf, subleaf);
    };
    gaps.recording = &recorded;
    return gaps;
}

// The processor at index into the snapshot.
void refresh(const replay::MachineRecording& recording, int index) {
    replay::processor_at(recording, index, processor);
    snapshot.RefreshFrom(processor.entries, processor.count, replay::recorded_system(processor));
}

// One processor's answers.
struct Answers {
    CheckAnswer names[CheckNameCount];
    LeafKey lacking[CheckNameCount];
    Watched<const char*> march;
};

void ask(Answers& answers, const Compiler& compiler) {
    SnapshotView view{snapshot};
    const Gaps gaps = gaps_of(processor);
    for (int k = 0; k < CheckNameCount; ++k) {
        const char* name = check_name(k);
        answers.names[k] = AllUsable(view, &name, 1, nullptr, gaps, nullptr);
        answers.lacking[k] = {};
        if (answers.names[k] == CheckAnswer::Unknown) {
            const Watched<Support> asked = watched(view, gaps, [name](auto& v) {
                Support support{};
                isa_rules::check_name(v, name, support);
                return support;
            });
            answers.lacking[k] = asked.lacking;
        }
    }
    answers.march = march_for(view, compiler, gaps);
}

// Whether two processors of a recording hold the same records and system
// but for the bits that name each: their answers are the same.
bool alike(const replay::MachineRecording& recording, int a, int b) {
    const int first_a = recording.start[a], first_b = recording.start[b];
    const int count = recording.start[a + 1] - first_a;
    if (count != recording.start[b + 1] - first_b) return false;
    const RecordedSystem& sa = recording.system[a];
    const RecordedSystem& sb = recording.system[b];
    if (sa.has_xcr0 != sb.has_xcr0 || sa.xcr0 != sb.xcr0 || sa.tile_grantable != sb.tile_grantable ||
        sa.user_shadow_stacks != sb.user_shadow_stacks)
        return false;
    for (int i = 0; i < count; ++i) {
        const InfoRecord& ra = recording.entries[first_a + i];
        const InfoRecord& rb = recording.entries[first_b + i];
        if (ra.leaf != rb.leaf || ra.subleaf != rb.subleaf) return false;
        const RegSet named = identity_bits(ra.leaf);
        for (int r = 0; r < 4; ++r)
            if ((ra.regs[r] & ~named[r]) != (rb.regs[r] & ~named[r])) return false;
    }
    return true;
}

void add(NameVerdict& verdict, CheckAnswer answer, LeafKey lacking, int index) {
    if (answer == CheckAnswer::NotUsable) {
        if (verdict.no++ == 0) verdict.first_no = index;
        verdict.usable = Verdict::No;
    } else if (answer == CheckAnswer::Unknown) {
        if (verdict.unknown++ == 0) {
            verdict.first_unknown = index;
            verdict.lacking = lacking;
        }
        if (verdict.usable == Verdict::Yes) verdict.usable = Verdict::Unknown;
    }
}

}  // namespace

void AnswerSide(Side& side, const Compiler& compiler) {
    for (NameVerdict& verdict : side.names) verdict = NameVerdict{};
    side.march = SideMarch{};
    const replay::MachineRecording& recording = *side.recording;
    // Most processors of a machine differ in their IDs alone: the answers of
    // the last few unlike ones serve the processors like them.
    constexpr int Kept = 4;
    static Answers kept[Kept];
    int kept_index[Kept] = {-1, -1, -1, -1};
    int next = 0;
    bool first = true;
    for (int i = 0; i < recording.processor_count; ++i) {
        const Answers* answers = nullptr;
        for (int k = 0; k < Kept && answers == nullptr; ++k)
            if (kept_index[k] >= 0 && alike(recording, kept_index[k], i)) answers = &kept[k];
        if (answers == nullptr) {
            refresh(recording, i);
            ask(kept[next], compiler);
            kept_index[next] = i;
            answers = &kept[next];
            next = (next + 1) % Kept;
        }
        for (int k = 0; k < CheckNameCount; ++k) add(side.names[k], answers->names[k], answers->lacking[k], i);
        const Watched<const char*>& march = answers->march;
        if (march.unknown && !side.march.unknown) {
            side.march.unknown = true;
            side.march.lacking = march.lacking;
        }
        if (first) {
            side.march.name = march.value;
        } else if (march.value == nullptr || side.march.name == nullptr
                       ? march.value != side.march.name
                       : std::strcmp(march.value, side.march.name) != 0) {
            side.march.mixed = true;
        }
        first = false;
    }
}

namespace {

// The highest of the names from first on (each the next level) whose
// verdict and every lower one's is yes.
SideLevel highest(const Side& side, int first, int count, const int* values) {
    SideLevel level{0, false, {}};
    for (int k = 0; k < count; ++k) {
        const NameVerdict& verdict = side.names[first + k];
        if (verdict.usable == Verdict::Unknown) return {level.value, true, verdict.lacking};
        if (verdict.usable == Verdict::No) break;
        level.value = values[k];
    }
    return level;
}

}  // namespace

SideLevel LevelOf(const Side& side) {
    int values[MaxX8664Level];
    for (int k = 0; k < MaxX8664Level; ++k) values[k] = k + 1;
    return highest(side, IsaSetCount, MaxX8664Level, values);
}

SideLevel Avx10Of(const Side& side) {
    // The names of any vector width, by version: avx10.1, avx10.2.
    SideLevel level{0, false, {}};
    for (int k = 0; k < Avx10NameCount; ++k) {
        if (Avx10Names[k].vector_bits != 0) continue;
        const NameVerdict& verdict = side.names[IsaSetCount + MaxX8664Level + k];
        if (verdict.usable == Verdict::Unknown) return {level.value, true, verdict.lacking};
        if (verdict.usable == Verdict::No) break;
        level.value = Avx10Names[k].version;
    }
    return level;
}

const QUORIX& ProcessorSnapshot(const Side& side, int index, Gaps& gaps) {
    refresh(*side.recording, index);
    gaps = gaps_of(processor);
    return snapshot;
}

void WhyNot(LineBlock& out, const Side& side, int index, int name_index) {
    refresh(*side.recording, index);
    SnapshotView view{snapshot};
    const Gaps gaps = gaps_of(processor);
    const char* name = check_name(name_index);
    // "NAME: why" a line, of which the words after the name are the reason.
    text_layout::Phrase why;
    {
        LineBlock lines(Sink{text_layout::Phrase::append, &why});
        AllUsable(view, &name, 1, &lines, gaps, &lines);
    }
    std::size_t from = std::strlen(name) + 2;
    std::size_t to = why.size;
    while (to > from && why.text[to - 1] == '\n') --to;
    // An unknown answer reads "NAME: unknown: why".
    constexpr const char Unknown[] = "unknown: ";
    if (to - from >= sizeof Unknown - 1 && std::memcmp(why.text + from, Unknown, sizeof Unknown - 1) == 0)
        from += sizeof Unknown - 1;
    if (from < to) out.bytes(why.text + from, to - from);
}

}  // namespace quorix::diff
