// A recorded side's answers: the fleet's of one host; and the reason one
// of its processors gives, asked as quorix --check -v asks a dump's.
#include <cstring>

#include "diff_side.h"
#include "snapshot_view.h"
#include "summary.h"
#include "text_layout.h"

namespace quorix::diff {

namespace {

// The program asks one processor at a time: one snapshot and one recording
// of a processor, in static storage as the program's others.
// Built on first use, as the sides' storage (diff_inputs.cpp).
QUORIX& snapshot() {
    static QUORIX one;
    return one;
}
replay::ProcessorRecording& processor() {
    // Written through the reference handed out, which cppcheck does not follow.
    // cppcheck-suppress unassignedVariable
    static replay::ProcessorRecording one;
    return one;
}

Gaps gaps_of(const replay::ProcessorRecording& recorded) {
    Gaps gaps;
    gaps.lacks_leaf = [](const void* dump, std::uint32_t leaf, std::uint32_t subleaf) {
        return replay::undecidable(*static_cast<const replay::ProcessorRecording*>(dump), leaf, subleaf);
    };
    gaps.recording = &recorded;
    return gaps;
}

}  // namespace

void AnswerSide(Side& side) {
    if (!side.baseline()) fleet::host_of(*side.recording, side.name, *side.fleet);
}

const QUORIX& ProcessorSnapshot(const Side& side, int index, Gaps& gaps) {
    replay::ProcessorRecording& recorded = processor();
    replay::processor_at(*side.recording, index, recorded);
    snapshot().RefreshFrom(recorded.entries, recorded.count, replay::recorded_system(recorded));
    gaps = gaps_of(recorded);
    return snapshot();
}

int ProcessorIndex(const Side& side, std::uint32_t number) {
    for (int i = 0; i < side.recording->processor_count; ++i)
        if (side.recording->number[i] == number) return i;
    return -1;
}

void WhyNot(LineBlock& out, const Side& side, int index, int name_index) {
    Gaps gaps;
    SnapshotView view{ProcessorSnapshot(side, index, gaps)};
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
