#include <algorithm>
#include <cstddef>
#include <cstring>

#include "field_table.h"
#include "line_block.h"
#include "report.h"

namespace quorix {

namespace {
const char* const RegisterNames[4] = {"EAX", "EBX", "ECX", "EDX"};
constexpr bool ShowDescriptions = true;
// The most a field line holds beside its name and description: "\t", the
// register and its bits ("EAX[31: 0"), "]=", ":\t0x", eight digits, "\t(",
// ten digits, ")\t// " and "\n".
constexpr std::size_t LineRoom = 1 + 9 + 2 + 4 + 8 + 2 + 10 + 5 + 1;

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

// printf's %2u of a bit number, 0 to 31.
char* BitNumber(char* p, std::uint32_t bit) {
    std::memcpy(p, digits::Table.decimal + 2 * bit, 2);
    if (bit < 10) p[0] = ' ';
    return p + 2;
}

}  // namespace

void DumpFields(LineBlock& out, std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs) {
    for (const FieldDescriptor* p = FirstRow(leaf, subleaf);
         p != FieldTable + FieldCount && field_belongs(p->code, leaf, subleaf); ++p) {
        const FieldDescriptor& row = *p;
        const FieldTextLength& length = FieldTextLengths[static_cast<std::size_t>(p - FieldTable)];
        const std::uint32_t low = field_low_bit(row.code);
        const std::uint32_t width = field_width(row.code);
        const std::uint32_t value = extract_field(regs, row.code);
        char* q = out.reserve(LineRoom + length.name + length.description);
        // "\t%s[%2u:%2u]" or "\t%s[   %2u]"
        *q++ = '\t';
        q = digits::copy(q, RegisterNames[field_register(row.code)], 3);
        *q++ = '[';
        if (width > 1) {
            q = BitNumber(q, low + width - 1);
            *q++ = ':';
        } else {
            q = digits::literal(q, "   ");
        }
        q = BitNumber(q, low);
        // "]=%s:\t0x%X\t(%u)", then "\t// %s" with the description
        q = digits::literal(q, "]=");
        q = digits::copy(q, row.name, length.name);
        q = digits::literal(q, ":\t0x");
        if (value < 10) {  // most fields: one digit, the same in both bases
            const char digit = static_cast<char>('0' + value);
            q[0] = digit;
            q[1] = '\t';
            q[2] = '(';
            q[3] = digit;
            q += 4;
        } else {
            q = digits::hex(q, value);
            q = digits::literal(q, "\t(");
            q = digits::decimal(q, value);
        }
        *q++ = ')';
        if (ShowDescriptions) {
            q = digits::literal(q, "\t// ");
            q = digits::copy(q, row.description, length.description);
        }
        *q++ = '\n';
        out.commit(q);
    }
}

void DumpFields(std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs) {
    LineBlock out;
    DumpFields(out, leaf, subleaf, regs);
}

}  // namespace quorix
