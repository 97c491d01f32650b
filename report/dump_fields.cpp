#include <algorithm>

#include "field_table.h"
#include "line_block.h"
#include "report.h"

namespace quorix {

namespace {
const char* const RegisterNames[4] = {"EAX", "EBX", "ECX", "EDX"};
constexpr bool ShowDescriptions = true;

// The catalogue ascends by leaf and sub-leaf, so the rows of one record
// stand together: a binary search finds the first, the record's key ends
// them, and the rows are printed in catalogue order as a walk over all of
// them would print them.
const FieldDescriptor* FirstRow(std::uint32_t leaf, std::uint32_t subleaf) {
    const std::uint32_t key = field_key(leaf, subleaf);
    auto before = [](const FieldDescriptor& row, std::uint32_t k) {
        return field_key(field_leaf(row.code), field_subleaf(row.code)) < k;
    };
    return std::lower_bound(FieldTable, FieldTable + FieldCount, key, before);
}

}  // namespace

void DumpFields(LineBlock& out, std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs) {
    for (const FieldDescriptor* p = FirstRow(leaf, subleaf);
         p != FieldTable + FieldCount && field_belongs(p->code, leaf, subleaf); ++p) {
        const FieldDescriptor& row = *p;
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
