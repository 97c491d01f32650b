// The shape of a decoded leaf: one table per leaf (or per group of its
// sub-leaves, or per vendor where the vendors define the leaf apart), each a
// list of the fields of its four registers with the vendors' names and
// meanings. The text and JSON writers of the decoded view read these tables
// alone; a bit that no field covers is reserved, and a reserved bit that is
// set is shown as such.
#ifndef QUORIX_DECODE_LEAF_TABLE_H
#define QUORIX_DECODE_LEAF_TABLE_H

#include <cstdint>

#include "reg_set.h"

namespace quorix::decode {

// How a field's value reads.
enum class Show : std::uint8_t {
    Flag,     // one bit: set or clear
    Number,   // the value, in decimal
    PlusOne,  // the value + 1 (counts and sizes the processor encodes minus one)
    Hex,      // the value, in hexadecimal
    Text,     // the register's four bytes as characters, the lowest first
    Named,    // the value names one of `values` (by index), else shown as a number
};

// Whom a table speaks for. A processor vendor's table serves the
// processors of that vendor (Hygon takes AMD's); a hypervisor's, the range
// 0x40000000 up of that hypervisor; Any, every processor.
enum class Speaker : std::uint8_t {
    Any,
    Intel,
    Amd,
    Centaur,  // Centaur and Zhaoxin: leaves 0xC0000000 up
    Kvm,
    HyperV,
    Vmware,   // VMware's and other hypervisors' 0x40000010 timing leaf
};

struct Field {
    Register reg;
    std::uint8_t low;
    std::uint8_t high;
    const char* name;     // the vendor's mnemonic where it has one ("SSE4_2", "VAES")
    const char* meaning;  // one short line
    Show show;
    const char* const* values;  // Named: a name per value, from 0
    std::uint8_t value_count;
};

// A flag: one bit.
constexpr Field flag(Register reg, std::uint8_t bit, const char* name, const char* meaning) {
    return {reg, bit, bit, name, meaning, Show::Flag, nullptr, 0};
}
// A field of bits high..low.
constexpr Field bits(Register reg, std::uint8_t high, std::uint8_t low, const char* name, const char* meaning,
                     Show show = Show::Number) {
    return {reg, low, high, name, meaning, show, nullptr, 0};
}
// A field whose values have names.
template <int N>
constexpr Field named(Register reg, std::uint8_t high, std::uint8_t low, const char* name, const char* meaning,
                      const char* const (&values)[N]) {
    return {reg, low, high, name, meaning, Show::Named, values, static_cast<std::uint8_t>(N)};
}
// A whole register of characters.
constexpr Field text(Register reg, const char* name, const char* meaning) {
    return {reg, 0, 31, name, meaning, Show::Text, nullptr, 0};
}

// The sub-leaves a table decodes: first to last (both 0 for a leaf without
// sub-leaves; last AnySubleaf for every sub-leaf from first up).
constexpr std::uint32_t AnySubleaf = 0xFFFFFFFFu;

struct LeafTable {
    std::uint32_t leaf;
    std::uint32_t first_subleaf;
    std::uint32_t last_subleaf;
    Speaker speaker;
    const char* title;  // what the leaf (or these sub-leaves) reports
    const Field* fields;
    int field_count;
};

template <int N>
constexpr LeafTable leaf_table(std::uint32_t leaf, const char* title, const Field (&fields)[N],
                               Speaker speaker = Speaker::Any) {
    return {leaf, 0, 0, speaker, title, fields, N};
}
template <int N>
constexpr LeafTable subleaf_table(std::uint32_t leaf, std::uint32_t first, std::uint32_t last, const char* title,
                                  const Field (&fields)[N], Speaker speaker = Speaker::Any) {
    return {leaf, first, last, speaker, title, fields, N};
}

// A leaf whose every bit the vendor reserves: named, without fields, so
// that each set bit shows as reserved.
constexpr LeafTable reserved_leaf_table(std::uint32_t leaf, const char* title, Speaker speaker) {
    return {leaf, 0, 0, speaker, title, nullptr, 0};
}

namespace check {
// Every field within its register, none overlapping another of the table,
// a name on each, a Named field's values present.
constexpr bool fields_sound(const Field* fields, int count) {
    std::uint32_t covered[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const Field& f = fields[i];
        if (f.low > f.high || f.high > 31 || f.name == nullptr || f.name[0] == '\0') return false;
        if (f.show == Show::Flag && f.low != f.high) return false;
        if (f.show == Show::Text && (f.low != 0 || f.high != 31)) return false;
        // Reading the first name rather than comparing the pointer with null:
        // GCC with AddressSanitizer takes no comparison of a table's address
        // as a constant expression, and a null table fails to compile here.
        if (f.show == Show::Named && (f.value_count == 0 || f.values[0][0] == '\0')) return false;
        const std::uint32_t width = static_cast<std::uint32_t>(f.high - f.low + 1);
        const std::uint32_t mask = (width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << f.low;
        if ((covered[f.reg] & mask) != 0) return false;
        covered[f.reg] |= mask;
    }
    return true;
}
// Every table sound, and no two tables of one speaker claim one sub-leaf
// of a leaf.
constexpr bool tables_sound(const LeafTable* tables, int count) {
    for (int i = 0; i < count; ++i) {
        const LeafTable& t = tables[i];
        if (t.first_subleaf > t.last_subleaf || !fields_sound(t.fields, t.field_count)) return false;
        for (int j = i + 1; j < count; ++j) {
            const LeafTable& u = tables[j];
            if (u.leaf == t.leaf && u.speaker == t.speaker && u.first_subleaf <= t.last_subleaf &&
                t.first_subleaf <= u.last_subleaf)
                return false;
        }
    }
    return true;
}
}  // namespace check

}  // namespace quorix::decode

#endif
