/*
 * Gathers the processors of a dump into one flat record array, with an index of where each one
 * begins. The three read functions differ only in the source of the bytes: a buffer, a writer's
 * callback or a file. Each empties the result, has DumpStream hand processors to keep_processor,
 * and passes the final status through checked, which empties the result again on failure. The
 * functions after them look processors up through the start array.
 */
#include "machine_dump.h"

#include <cstring>

#include "dump_file.h"

namespace quorix::replay {

namespace {

// The arrays keep their old contents, since the counts alone say what is valid. start[0] must be
// set here because keep_processor writes only start[index + 1].
void clear(MachineRecording& dump) {
    dump.count = 0;
    dump.processor_count = 0;
    dump.processors_in_file = 0;
    dump.start[0] = 0;
    dump.format = DumpFormat::None;
}

// Keeps a processor that the reader handed over, while there is room.
bool keep_processor(void* context, const ProcessorRecording& processor, std::uint32_t number, int first_line,
                    ReadResult& result) {
    MachineRecording& dump = *static_cast<MachineRecording*>(context);
    ++dump.processors_in_file;
    dump.format = processor.format;
    // Returning true without storing lets the reading go on, so processors_in_file still rises and
    // a later bad processor still fails the dump.
    if (dump.processor_count == MachineCapacity) return true;
    // With 131000 records kept, 72 of the 131072 places remain, so a processor of 90 is refused
    // whole, before any of it is copied.
    if (processor.count > MachineRecordingCapacity - dump.count) {
        result.status = ReadStatus::TooManyMachineRecords;
        result.line = first_line;
        return false;
    }
    for (int i = 0; i < processor.count; ++i) dump.entries[dump.count + i] = processor.entries[i];
    const int index = dump.processor_count++;
    dump.count += processor.count;
    // One processor's end is the next one's start: 57 and then 60 records give 0, 57, 117.
    dump.start[index + 1] = dump.count;
    dump.number[index] = number;
    dump.system[index] = recorded_system(processor);
    dump.os_place[index] = processor.os_place;
    return true;
}

ReadResult checked(const ReadResult& result, MachineRecording& out) {
    if (result.status != ReadStatus::Ok) clear(out);
    return result;
}

}  // namespace

ReadResult read_machine_dump(const char* data, std::size_t size, MachineRecording& out) {
    clear(out);
    DumpStream stream(out.scratch, ProcessorHandler{keep_processor, &out});
    stream.feed(data, size);
    return checked(stream.finish(), out);
}

ReadResult read_machine_dump_written(bool (*write)(const Sink& sink), MachineRecording& out, bool& written) {
    clear(out);
    DumpStream stream(out.scratch, ProcessorHandler{keep_processor, &out});
    const Sink to_stream{[](void* context, const char* bytes, std::size_t size) {
                             static_cast<DumpStream*>(context)->feed(bytes, size);
                         },
                         &stream};
    // The writer's own success and the reader's status are separate answers, so a caller has to
    // look at both.
    written = write(to_stream);
    return checked(stream.finish(), out);
}

ReadResult read_machine_dump_file(const char* path, MachineRecording& out) {
    clear(out);
    DumpStream stream(out.scratch, ProcessorHandler{keep_processor, &out});
    return checked(feed_dump_file(path, stream), out);
}

void processor_at(const MachineRecording& dump, int index, ProcessorRecording& out) {
    // An index outside the kept processors gives zero records, and the lookups below then use slot
    // 0 to stay inside the arrays.
    const bool kept = index >= 0 && index < dump.processor_count;
    const int first = kept ? dump.start[index] : 0;
    const int count = kept ? dump.start[index + 1] - first : 0;
    out.count = count < RecordingCapacity ? count : RecordingCapacity;
    std::memcpy(out.entries, dump.entries + first, static_cast<std::size_t>(out.count) * sizeof out.entries[0]);
    const int at = kept ? index : 0;
    out.format = dump.format;
    out.has_xcr0 = dump.system[at].has_xcr0;
    out.xcr0 = dump.system[at].xcr0;
    // recorded_system() of the copy gives the same answer.
    out.has_tile_grantable = true;
    out.tile_grantable = dump.system[at].tile_grantable;
    out.has_user_shadow_stacks = true;
    out.user_shadow_stacks = dump.system[at].user_shadow_stacks;
    out.os_place = dump.os_place[at];
    out.walk_ended = false;  // read from its records alone
}

void first_processor(const MachineRecording& dump, ProcessorRecording& out) { processor_at(dump, 0, out); }

int recorded_processors(const MachineRecording& dump, RecordedProcessor* out, int capacity) {
    const int count = dump.processor_count < capacity ? dump.processor_count : capacity;
    for (int i = 0; i < count; ++i) {
        out[i] = RecordedProcessor{dump.number[i], dump.entries + dump.start[i],
                                   dump.start[i + 1] - dump.start[i], dump.system[i],
                                   dump.os_place[i]};
    }
    return count;
}

}  // namespace quorix::replay
