#include <cstdio>

#include "field_table.h"
#include "report.h"

namespace quorix {

namespace {
const char* const RegisterNames[4] = {"EAX", "EBX", "ECX", "EDX"};
constexpr bool ShowDescriptions = true;
}  // namespace

void DumpFields(std::uint32_t leaf, std::uint32_t subleaf, const RegSet* regs) {
    const std::uint32_t key = field_key(leaf, subleaf);
    for (const FieldDescriptor& row : FieldTable) {
        if ((row.code & 0xFFFFF000u) != key) continue;
        const std::uint32_t low = field_low_bit(row.code);
        const std::uint32_t width = field_width(row.code);
        const char* reg = RegisterNames[field_register(row.code)];
        if (width > 1)
            std::printf("\t%s[%2u:%2u]", reg, low + width - 1, low);
        else
            std::printf("\t%s[   %2u]", reg, low);
        const std::uint32_t value = extract_field(regs, row.code);
        std::printf("=%s:\t0x%X\t(%u)", row.name, value, value);
        if (ShowDescriptions) std::printf("\t// %s", row.description);
        std::printf("\n");
    }
}

}  // namespace quorix
