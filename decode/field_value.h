// Reading a decoded leaf's fields from its registers: a field's value, the
// bits a table covers, and the set bits that no field covers (reserved).
#ifndef QUORIX_DECODE_FIELD_VALUE_H
#define QUORIX_DECODE_FIELD_VALUE_H

#include <cstdint>

#include "leaf_table.h"

namespace quorix::decode {

constexpr std::uint32_t field_mask(const Field& f) {
    const std::uint32_t width = static_cast<std::uint32_t>(f.high - f.low + 1);
    return (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << f.low;
}

// The field's bits, shifted down.
constexpr std::uint32_t raw_value(const Field& f, const RegSet& regs) {
    return (regs[f.reg] & field_mask(f)) >> f.low;
}

// The value as the field reads: PlusOne adds its one (a 32-bit count of
// sets reaches 2^32).
constexpr std::uint64_t shown_value(const Field& f, const RegSet& regs) {
    const std::uint64_t raw = raw_value(f, regs);
    return f.show == Show::PlusOne ? raw + 1 : raw;
}

// A Named field's name for its value, or null where the value has none.
constexpr const char* value_name(const Field& f, const RegSet& regs) {
    const std::uint32_t raw = raw_value(f, regs);
    return f.show == Show::Named && raw < f.value_count ? f.values[raw] : nullptr;
}

// The bits of a register that the table's fields cover.
constexpr std::uint32_t covered_bits(const LeafTable& t, Register reg) {
    std::uint32_t covered = 0;
    for (int i = 0; i < t.field_count; ++i)
        if (t.fields[i].reg == reg) covered |= field_mask(t.fields[i]);
    return covered;
}

// The set bits of a register that no field of the table covers.
constexpr std::uint32_t reserved_set(const LeafTable& t, const RegSet& regs, Register reg) {
    return regs[reg] & ~covered_bits(t, reg);
}

// "EAX" .. "EDX".
constexpr const char* register_name(Register reg) {
    constexpr const char* names[] = {"EAX", "EBX", "ECX", "EDX"};
    return names[reg];
}

namespace check {
constexpr Field cases[] = {
    flag(EBX, 31, "TOP", "the top bit"),
    bits(ECX, 31, 0, "WHOLE", "a whole register", Show::PlusOne),
    bits(EAX, 11, 4, "MIDDLE", "bits 4 to 11"),
};
constexpr LeafTable case_table = leaf_table(0x1, "cases", cases);
static_assert(raw_value(cases[0], RegSet{0, 0x80000000u, 0, 0}) == 1 &&
                  shown_value(cases[1], RegSet{0, 0, 0xFFFFFFFFu, 0}) == 0x100000000ull &&
                  raw_value(cases[2], RegSet{0xABCu, 0, 0, 0}) == 0xABu,
              "a field's bits shifted down, PlusOne's one added beyond 32 bits");
static_assert(reserved_set(case_table, RegSet{0x100Fu, 0x80000001u, 5, 0xFFu}, EAX) == 0x100Fu &&
                  reserved_set(case_table, RegSet{0x100Fu, 0x80000001u, 5, 0xFFu}, EBX) == 1u &&
                  reserved_set(case_table, RegSet{0x100Fu, 0x80000001u, 5, 0xFFu}, EDX) == 0xFFu,
              "the set bits outside every field are reserved ones");
}  // namespace check

}  // namespace quorix::decode

#endif
