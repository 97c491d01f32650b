// The dump that quorix --dump writes: every processor with every record it
// has, and what it holds beside its registers, in the layout of Debian's
// `cpuid -r`, so that `cpuid -f FILE` decodes it and our reader reads back
// the same records and systems (read_machine_dump, and read_dump for the
// first processor). For each processor, in the order given:
//
//   CPU 0: processors=16 records=57 xcr0=0x602e7 tile_grantable=true shstk=false
//      0x00000000 0x00: eax=0x00000020 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69
//      0x00000007 0x01: eax=0x00400810 ebx=0x00000000 ecx=0x00000000 edx=0x00000000
//      ...
//
// The header names the processor's number and announces the count of
// processors in the dump (the same in every header), its record count,
// XCR0 (left out where the processor had none: then XCR0 is its leaf 0xD
// sub-leaf 0 EDX:EAX, as for any `cpuid -r` dump), whether the kernel
// grants the tile data and whether it runs the process with user shadow
// stacks (shstk). `cpuid -f` takes any text after "CPU 0:" and nothing
// else outside its register lines, so the words stand there, within the
// line it reads (CpuidToolLineRoom): XCR0 in as few digits as it needs. Then
// one line a record, as `cpuid -r` writes it: the leaf in eight and the
// sub-leaf in at least two lower-case hexadecimal digits, the registers in
// eight. The counts let the reader refuse a file cut anywhere, also between
// two sub-leaves or two processors. Every processor must hold a record of leaf 0 and each
// leaf and sub-leaf once, as the reader requires.
#ifndef QUORIX_REPLAY_MACHINE_DUMP_WRITER_H
#define QUORIX_REPLAY_MACHINE_DUMP_WRITER_H

#include <cstddef>

#include "line_block.h"
#include "machine.h"

namespace quorix::replay {

// The longest line that `cpuid -f` reads as one, its line end not counted:
// it takes the rest of a longer line for a line of its own, and refuses it.
constexpr std::size_t CpuidToolLineRoom = 86;

void write_machine_dump(const Sink& sink, const RecordedProcessor* processors, int count);
// One processor of a dump of count processors, for a writer that visits
// them one at a time.
void write_dump_processor(const Sink& sink, const RecordedProcessor& processor, int count);

}  // namespace quorix::replay

#endif
