#include "diff_inputs.h"

#include "machine_dump.h"

namespace quorix::diff {

namespace {

// Each side's recording (about 3.2 MB), its processors' views and its
// machine (about 1.7 MB): static storage.
struct Storage {
    replay::MachineRecording recording;
    RecordedProcessor processors[MachineCapacity];
    Machine machine;
};
Storage storage[2];

replay::ReadResult take(int slot, const replay::ReadResult& read, const char* name, Side& side,
                        const Machine* machine) {
    side = Side{};
    if (read.status != replay::ReadStatus::Ok) return read;
    Storage& s = storage[slot];
    side.name = name;
    side.recording = &s.recording;
    if (machine != nullptr) {
        side.machine = machine;
        return read;
    }
    const int count = replay::recorded_processors(s.recording, s.processors, MachineCapacity);
    s.machine.RefreshFrom(s.processors, count, s.recording.processors_in_file);
    side.machine = &s.machine;
    return read;
}

}  // namespace

replay::ReadResult ReadSide(int slot, const char* path, Side& side) {
    return take(slot, replay::read_machine_dump_file(path, storage[slot].recording), path, side, nullptr);
}

replay::ReadResult ReadLiveSide(int slot, bool (*write)(const Sink& sink), const Machine& live, Side& side,
                                bool& written) {
    return take(slot, replay::read_machine_dump_written(write, storage[slot].recording, written), "this machine",
                side, &live);
}

}  // namespace quorix::diff
