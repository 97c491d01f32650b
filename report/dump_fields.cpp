#include "field_table.h"
#include "line_block.h"
#include "report.h"

namespace quorix {

namespace {
const char* const RegisterNames[4] = {"EAX", "EBX", "ECX", "EDX"};
constexpr bool ShowDescriptions = true;
}  // namespace

void DumpFields(LineBlock& out, std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs) {
    for (const FieldDescriptor& row : FieldTable) {
        if (!field_belongs(row.code, leaf, subleaf)) continue;
        const std::uint32_t low = field_low_bit(row.code);
        const std::uint32_t width = field_width(row.code);
        // "\t%s[%2u:%2u]" or "\t%s[   %2u]"
        out.character('\t').text(RegisterNames[field_register(row.code)]).character('[');
        if (width > 1)
            out.decimal(low + width - 1, 2).character(':');
        else
            out.text("   ");
        out.decimal(low, 2);
        // "]=%s:\t0x%X\t(%u)", then "\t// %s" with the description
        const std::uint32_t value = extract_field(regs, row.code);
        out.text("]=").text(row.name).text(":\t0x").hex(value).text("\t(").decimal(value).character(')');
        if (ShowDescriptions) out.text("\t// ").text(row.description);
        out.character('\n');
    }
}

void DumpFields(std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs) {
    LineBlock out;
    DumpFields(out, leaf, subleaf, regs);
}

}  // namespace quorix
