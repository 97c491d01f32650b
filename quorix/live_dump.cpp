#include "live_dump.h"

#include "machine.h"
#include "machine_dump_writer.h"
#include "quorix.h"

namespace quorix {

namespace {

// A refresh's records, those beyond the scan's included, and a visit's.
constexpr int DumpRecordCapacity = RecordCapacity + ProcessorRecordCapacity;

struct DumpRun {
    const Machine* machine;
    const Sink* sink;
    QUORIX snapshot;
    InfoRecord records[DumpRecordCapacity];
    int count;
};

void add(DumpRun& run, std::uint32_t leaf, std::uint32_t subleaf, const RegSet& regs) {
    if (run.count >= DumpRecordCapacity || find_record(run.records, run.count, leaf, subleaf) != nullptr)
        return;
    run.records[run.count++] = {leaf, subleaf, regs};
}

// In the order of `cpuid -r`: by leaf, the extended range after the
// standard one, then by sub-leaf.
void sort_records(InfoRecord* records, int count) {
    for (int i = 1; i < count; ++i) {
        const InfoRecord r = records[i];
        int j = i;
        for (; j > 0 && (records[j - 1].leaf > r.leaf ||
                         (records[j - 1].leaf == r.leaf && records[j - 1].subleaf > r.subleaf));
             --j)
            records[j] = records[j - 1];
        records[j] = r;
    }
}

// On the processor the thread is pinned to.
void dump_processor(int index, void* arg) {
    auto& run = *static_cast<DumpRun*>(arg);
    const LogicalProcessor& visited = run.machine->Processor(index);
    run.snapshot.Refresh();
    run.count = 0;
    for (int i = 0; i < run.snapshot.RecordCount(); ++i)
        add(run, run.snapshot.Info[i].leaf, run.snapshot.Info[i].subleaf, run.snapshot.Info[i].regs);
    for (int i = 0; i < visited.record_count; ++i)
        add(run, visited.records[i].leaf, visited.records[i].subleaf, visited.records[i].regs);
    sort_records(run.records, run.count);
    const RegSet leaf1 = run.snapshot.Registers(0x1, 0);
    RecordedSystem system;
    system.has_xcr0 = extract_field(&leaf1, code::OSXSAVE) != 0;
    system.xcr0 = run.snapshot.XCR0();
    system.tile_grantable = run.snapshot.TileGrantable();
    system.user_shadow_stacks = run.snapshot.UserShadowStacks();
    const RecordedProcessor processor{visited.number, run.records, run.count, system};
    replay::write_dump_processor(*run.sink, processor, run.machine->VisitedCount());
}

}  // namespace

bool WriteLiveDump(const Sink& sink) {
    // Built on the first call: no other run's start-up writes it.
    static DumpRun dump_run;
    dump_run.machine = &Machine::Shared();
    dump_run.sink = &sink;
    return dump_run.machine->RunOnEach(dump_processor, &dump_run);
}

}  // namespace quorix
