// quorix --decode: the records of this processor (the decoded view's walk,
// on each processor in turn with --all) or of a dump, handed to the writer.
#include "decode_view.h"

#include <cstdio>

#include "decode_walk.h"
#include "decode_writers.h"
#include "dump_file.h"
#include "machine.h"
#include "machine_dump.h"
#include "output_check.h"
#include "processors.h"

namespace quorix {

namespace {

// The live processors' records: a walk's room for each of 512 processors
// (the first 512 of a larger machine are shown).
constexpr int LiveRecordCapacity = 512 * decode::WalkRecordCapacity;
constexpr int LiveProcessorCapacity = LiveRecordCapacity / decode::WalkRecordCapacity;

struct LiveRun {
    const Machine* machine;
    InfoRecord* records;
    DecodedProcessor* processors;
    int count;
    bool full;
};

// On the processor the thread is pinned to.
void walk_processor(int index, void* arg) {
    auto& run = *static_cast<LiveRun*>(arg);
    if (index >= LiveProcessorCapacity) return;
    InfoRecord* room = run.records + index * decode::WalkRecordCapacity;
    processors::Live live;
    decode::DecodeWalk<processors::Live> walk(live, room, decode::WalkRecordCapacity);
    const int n = walk.run();
    run.full = run.full || walk.full();
    run.processors[index] = {room, n, run.machine->Processor(index).number};
    if (index + 1 > run.count) run.count = index + 1;
}

int write(const DecodeOptions& options, const DecodeRequest& request) {
    LineBlock out(Sink{write_standard_output, nullptr});
    if (options.json)
        WriteDecodeJson(out, request);
    else
        WriteDecodeText(out, request);
    return 0;
}

int decode_file(const char* program, const DecodeOptions& options) {
    static replay::MachineRecording recording;
    static DecodedProcessor processors[MachineCapacity];
    const replay::ReadResult read = replay::read_machine_dump_file(options.file, recording);
    if (read.status != replay::ReadStatus::Ok) {
        char message[replay::ReadFailureBytes];
        replay::format_read_failure(message, sizeof message, options.file, read);
        std::fprintf(stderr, "%s: %s\n", program, message);
        return 2;
    }
    const int count = options.all ? recording.processor_count : 1;
    for (int i = 0; i < count; ++i)
        processors[i] = {recording.entries + recording.start[i], recording.start[i + 1] - recording.start[i],
                         recording.number[i]};
    write(options, DecodeRequest{processors, count, options.all});
    return finish_output(program, 0);
}

int decode_live(const char* program, const DecodeOptions& options) {
    static InfoRecord records[LiveRecordCapacity];
    static DecodedProcessor processors[LiveProcessorCapacity];
    if (!options.all) {
        // This processor, wherever the thread runs: as cpuid -1 does.
        processors::Live live;
        decode::DecodeWalk<processors::Live> walk(live, records, decode::WalkRecordCapacity);
        processors[0] = {records, walk.run(), 0};
        write(options, DecodeRequest{processors, 1, false});
        return finish_output(program, 0);
    }
    LiveRun run{&Machine::Shared(), records, processors, 0, false};
    const bool visited = run.machine->RunOnEach(walk_processor, &run);
    write(options, DecodeRequest{processors, run.count, true});
    if (!visited) std::fprintf(stderr, "%s: --decode --all: a processor could not be visited\n", program);
    return finish_output(program, visited ? 0 : 1);
}

}  // namespace

int RunDecode(const char* program, const DecodeOptions& options) {
    return options.file != nullptr ? decode_file(program, options) : decode_live(program, options);
}

}  // namespace quorix
