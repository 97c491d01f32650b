#include "diff_inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "baseline.h"
#include "dump_file.h"
#include "machine_dump.h"

namespace quorix::diff {

namespace {

// Each side's recording (about 3.2 MB), its processors' views, its machine
// (about 1.7 MB) and its answers: static storage.
struct Storage {
    replay::MachineRecording recording;
    RecordedProcessor processors[MachineCapacity];
    Machine machine;
    fleet::Fleet fleet;
};
// Built on the first --diff alone: a namespace-scope object of members
// with initialisers would be written, all 14 MB of it, at every start of
// the program, whatever it answers.
Storage& storage(int slot) {
    // Written through the reference handed out, which cppcheck does not follow.
    // cppcheck-suppress constVariable
    static Storage sides[2];
    return sides[slot];
}

// One input's bytes at a time: as much as a dump of every processor may
// hold, and one byte more to tell a longer one.
constexpr std::size_t InputBytes = replay::MaxMachineDumpBytes + 1;
char input[InputBytes];

const char* shown_name(const char* path) {
    return std::strcmp(path, replay::StandardInputName) == 0 ? "standard input" : path;
}

void read_failure(const char* program, const char* path, const replay::ReadResult& read) {
    char message[replay::ReadFailureBytes];
    replay::format_read_failure(message, sizeof message, path, read);
    std::fprintf(stderr, "%s: %s\n", program, message);
}

// The whole file into input; its size, or -1 after the reason, in the words
// of the dump reader's messages.
long read_whole(const char* program, const char* path) {
    std::size_t size = 0;
    const replay::ReadResult read = replay::read_whole_file(path, input, InputBytes, size);
    if (read.status != replay::ReadStatus::Ok) {
        read_failure(program, path, read);
        return -1;
    }
    return static_cast<long>(size);
}

// The side of a recording read, its machine the one given or made of it.
void take_recording(int slot, const char* name, Side& side, const Machine* machine) {
    Storage& s = storage(slot);
    side = Side{};
    side.name = name;
    side.recording = &s.recording;
    side.fleet = &s.fleet;
    if (machine == nullptr) {
        const int count = replay::recorded_processors(s.recording, s.processors, MachineCapacity);
        s.machine.RefreshFrom(s.processors, count, s.recording.processors_in_file);
        machine = &s.machine;
    }
    side.machine = machine;
}

}  // namespace

bool ReadSide(const char* program, int slot, const char* path, Side& side) {
    side = Side{};
    const long size = read_whole(program, path);
    if (size < 0) return false;
    const auto bytes = static_cast<std::size_t>(size);
    Storage& s = storage(slot);
    if (fleet::is_baseline_json(input, bytes)) {
        fleet::BaselineReadError error{};
        if (!fleet::ReadBaselineJson(input, bytes, s.fleet, error)) {
            if (error.line > 0)
                std::fprintf(stderr, "%s: %s:%d:%d: %s\n", program, shown_name(path), error.line, error.column,
                             error.what);
            else
                std::fprintf(stderr, "%s: %s: baseline: %s\n", program, shown_name(path), error.what);
            return false;
        }
        side.name = shown_name(path);
        side.fleet = &s.fleet;
        return true;
    }
    const replay::ReadResult read = replay::read_machine_dump(input, bytes, s.recording);
    if (read.status != replay::ReadStatus::Ok) {
        read_failure(program, path, read);
        return false;
    }
    take_recording(slot, shown_name(path), side, nullptr);
    return true;
}

replay::ReadResult ReadLiveSide(int slot, bool (*write)(const Sink& sink), const Machine& live, Side& side,
                                bool& written) {
    const replay::ReadResult read = replay::read_machine_dump_written(write, storage(slot).recording, written);
    if (read.status == replay::ReadStatus::Ok) take_recording(slot, "this machine", side, &live);
    return read;
}

}  // namespace quorix::diff
