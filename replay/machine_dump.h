// Every logical processor of a saved dump, read by the dump reader of
// dump_reader.h: the "------[ CPUID Registers / Logical CPU #N ]------"
// sections of an InstLatx64 / AIDA64 file, the "CPU N:" blocks of Debian's
// `cpuid -r` (without -1) and of quorix --dump, and our own formats, which
// hold one processor. Each processor's records pass the checks that the
// first processor's pass (dump_reader.h): a dump whose last processor ends
// early is refused, with the line where its records end.
#ifndef QUORIX_REPLAY_MACHINE_DUMP_H
#define QUORIX_REPLAY_MACHINE_DUMP_H

#include <cstddef>
#include <cstdint>

#include "dump_reader.h"
#include "line_block.h"
#include "machine.h"
#include "quorix.h"

namespace quorix::replay {

// The records of every processor together: 128 a processor for a machine
// of MachineCapacity processors (an InstLatx64 processor has about 90).
constexpr int MachineRecordingCapacity = 1 << 17;

// About 3.2 MB: keep it in static storage.
//
// The processors in the order of the dump, numbered as the dump numbers
// them: "CPU 3:" and "Logical CPU #3" give 3, "Group: 0x01 Affinity mask:
// 0x...04" gives 66 (the mask's bit in groups of 64); a processor without a
// number (a dump without headers, "CPU:") gets its index in the dump, so a
// dump of one processor without a header is processor 0. A dump of more
// than MachineCapacity processors keeps the first MachineCapacity; the rest
// are read and checked as well, and counted in processors_in_file.
struct MachineRecording {
    InfoRecord entries[MachineRecordingCapacity];
    int count;            // records in entries, of every processor kept
    int processor_count;  // processors kept, at most MachineCapacity
    int processors_in_file;
    // Processor i's records are entries[start[i]] to entries[start[i + 1] - 1].
    int start[MachineCapacity + 1];
    std::uint32_t number[MachineCapacity];
    RecordedSystem system[MachineCapacity];  // as recorded_system() of its records
    OsPlace os_place[MachineCapacity];       // as the dump says it, or unknown
    DumpFormat format;
    // The reader's room for the processor being read.
    ProcessorRecording scratch;
};

// Every processor of the bytes, up to MaxMachineDumpBytes. On any status
// but Ok the dump holds no processor. Beside the first-processor statuses:
// NoEndInLimit, TooManyMachineRecords (line: the first record of the
// processor that does not fit), HeaderWithoutRecords,
// ShortOfProcessorRecords and ShortOfProcessors.
ReadResult read_machine_dump(const char* data, std::size_t size, MachineRecording& out);

// The same of the file at path, or of standard input for "-"; CannotOpen
// and CannotRead as read_dump_file.
ReadResult read_machine_dump_file(const char* path, MachineRecording& out);

// The same of the dump that write writes to the sink it is given, read as
// it comes, with no file or buffer between (quorix --dump's writer: this
// machine as a recording). written: what write returned.
ReadResult read_machine_dump_written(bool (*write)(const Sink& sink), MachineRecording& out, bool& written);

// The first processor of a dump that read, as read_dump reads it: its
// records, its format and what the dump holds beside them.
void first_processor(const MachineRecording& dump, ProcessorRecording& out);
// The same of the kept processor at index (its position in the dump).
void processor_at(const MachineRecording& dump, int index, ProcessorRecording& out);

// Views of the kept processors for Machine::RefreshFrom, at most capacity
// of them; returns how many it wrote. They point into the dump.
int recorded_processors(const MachineRecording& dump, RecordedProcessor* out, int capacity);

}  // namespace quorix::replay

#endif
