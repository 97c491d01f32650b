#include "machine_dump_writer.h"

#include <cstdint>

namespace quorix::replay {

namespace {

// The longest line: a record of a sub-leaf of eight digits.
constexpr std::size_t RecordLineRoom = 96;

// printf's %.*x: at least `least` lower-case digits, as `cpuid -r` writes.
char* lower_hex(char* p, std::uint64_t v, int least) {
    constexpr char Digits[] = "0123456789abcdef";
    // Starts at one so that zero still gets a digit; the bound of 16 keeps the shift below 64. For
    // 0x1c4 this ends at 3, which a least of 8 pads with five zeros.
    int n = 1;
    while (n < 16 && (v >> (4 * n)) != 0) ++n;
    if (n < least) n = least;
    for (int i = n - 1; i >= 0; --i) *p++ = Digits[(v >> (4 * i)) & 0xFu];
    return p;
}

void write_header(LineBlock& out, const RecordedProcessor& processor, int count) {
    out.text("CPU ").decimal(processor.number).text(": processors=");
    out.decimal(static_cast<std::uint32_t>(count)).text(" records=");
    out.decimal(static_cast<std::uint32_t>(processor.count));
    // XCR0 in as few digits as it needs: the header stays within the line
    // that `cpuid -f` reads (CpuidToolLineRoom).
    if (processor.system.has_xcr0) {
        out.text(" xcr0=0x");
        out.commit(lower_hex(out.reserve(16), processor.system.xcr0, 1));
    }
    out.text(processor.system.tile_grantable ? " tile_grantable=true" : " tile_grantable=false");
    out.text(processor.system.user_shadow_stacks ? " shstk=true\n" : " shstk=false\n");
}

void write_record(LineBlock& out, const InfoRecord& record) {
    // Eight digits in both leaf and sub-leaf make 86 characters with the line end, so the room
    // suffices.
    char* p = out.reserve(RecordLineRoom);
    p = digits::literal(p, "   0x");
    p = lower_hex(p, record.leaf, 8);
    p = digits::literal(p, " 0x");
    p = lower_hex(p, record.subleaf, 2);
    p = lower_hex(digits::literal(p, ": eax=0x"), record.regs[EAX], 8);
    p = lower_hex(digits::literal(p, " ebx=0x"), record.regs[EBX], 8);
    p = lower_hex(digits::literal(p, " ecx=0x"), record.regs[ECX], 8);
    p = lower_hex(digits::literal(p, " edx=0x"), record.regs[EDX], 8);
    *p++ = '\n';
    out.commit(p);
}

}  // namespace

void write_machine_dump(const Sink& sink, const RecordedProcessor* processors, int count) {
    for (int i = 0; i < count; ++i) write_dump_processor(sink, processors[i], count);
}

void write_dump_processor(const Sink& sink, const RecordedProcessor& processor, int count) {
    LineBlock out(sink);
    write_header(out, processor, count);
    for (int r = 0; r < processor.count; ++r) write_record(out, processor.records[r]);
}

}  // namespace quorix::replay
