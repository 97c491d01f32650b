#include <cstdio>
#include <cstring>

#include "field_table.h"
#include "report.h"

namespace quorix {

namespace {
const char* const RegisterNames[4] = {"EAX", "EBX", "ECX", "EDX"};
constexpr bool ShowDescriptions = true;

// The decoder's lines are composed here and reach standard output a block at
// a time. A report has some 350 field lines; a formatted print for each part
// of each line cost more than the program's CPUID scan.
class LineBlock {
public:
    LineBlock() = default;
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;
    ~LineBlock() { flush(); }

    void text(const char* s) { bytes(s, std::strlen(s)); }
    void character(char c) { bytes(&c, 1); }
    // printf's %X and %u; with min_width, %2u's blank padding.
    void hex(std::uint32_t v) { number(v, 16, 0); }
    void decimal(std::uint32_t v, int min_width = 0) { number(v, 10, min_width); }

private:
    void number(std::uint32_t v, std::uint32_t base, int min_width) {
        char digits[32];
        char* first = digits + sizeof digits;
        do {
            *--first = "0123456789ABCDEF"[v % base];
            v /= base;
        } while (v != 0);
        while (digits + sizeof digits - first < min_width) *--first = ' ';
        bytes(first, static_cast<std::size_t>(digits + sizeof digits - first));
    }
    void bytes(const char* s, std::size_t n) {
        if (n > sizeof block_ - used_) {
            flush();
            if (n > sizeof block_) {
                std::fwrite(s, 1, n, stdout);
                return;
            }
        }
        std::memcpy(block_ + used_, s, n);
        used_ += n;
    }
    void flush() {
        if (used_ != 0) std::fwrite(block_, 1, used_, stdout);
        used_ = 0;
    }

    char block_[1024];
    std::size_t used_ = 0;
};
}  // namespace

void DumpFields(std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs) {
    const std::uint32_t key = field_key(leaf, subleaf);
    LineBlock out;
    for (const FieldDescriptor& row : FieldTable) {
        if ((row.code & 0xFFFFF000u) != key) continue;
        const std::uint32_t low = field_low_bit(row.code);
        const std::uint32_t width = field_width(row.code);
        // "\t%s[%2u:%2u]" or "\t%s[   %2u]"
        out.character('\t');
        out.text(RegisterNames[field_register(row.code)]);
        out.character('[');
        if (width > 1) {
            out.decimal(low + width - 1, 2);
            out.character(':');
        } else {
            out.text("   ");
        }
        out.decimal(low, 2);
        // "]=%s:\t0x%X\t(%u)"
        const std::uint32_t value = extract_field(regs, row.code);
        out.text("]=");
        out.text(row.name);
        out.text(":\t0x");
        out.hex(value);
        out.text("\t(");
        out.decimal(value);
        out.character(')');
        if (ShowDescriptions) {
            out.text("\t// ");
            out.text(row.description);
        }
        out.character('\n');
    }
}

}  // namespace quorix
