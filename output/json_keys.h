// The names of quorix --json's members that the dump reader reads back as
// well as the writer writes: a record's and the system's answers. Each is
// typed here once; the reader matches the quoted form composed from it.
#ifndef QUORIX_OUTPUT_JSON_KEYS_H
#define QUORIX_OUTPUT_JSON_KEYS_H

#include <cstddef>

namespace quorix::json_keys {

// A member's name, and the same between quotes as it stands in the text.
template <std::size_t N>
struct Key {
    char name[N];
    char quoted[N + 2];
};

template <std::size_t N>
constexpr Key<N> key(const char (&name)[N]) {
    Key<N> k{};
    k.quoted[0] = '"';
    for (std::size_t i = 0; i + 1 < N; ++i) {
        k.name[i] = name[i];
        k.quoted[i + 1] = name[i];
    }
    k.quoted[N] = '"';
    return k;
}

// The system's answers, before the records.
inline constexpr auto Xcr0 = key("xcr0");
inline constexpr auto TileGrantable = key("tile_grantable");
inline constexpr auto UserShadowStacks = key("user_shadow_stacks");

// The records, and each record's members in the order the writer writes
// them: the leaf, the sub-leaf and the registers EAX, EBX, ECX and EDX.
inline constexpr auto Records = key("records");
inline constexpr auto Leaf = key("leaf");
inline constexpr auto Subleaf = key("subleaf");
// By register number: EAX 0 to EDX 3. The leaves that differ between
// processors name theirs by the same words.
inline constexpr Key<4> Registers[4] = {key("eax"), key("ebx"), key("ecx"), key("edx")};

inline constexpr const char* RecordMembers[6] = {Leaf.name, Subleaf.name, Registers[0].name,
                                                 Registers[1].name, Registers[2].name, Registers[3].name};
constexpr std::size_t RecordMemberCount = sizeof RecordMembers / sizeof RecordMembers[0];

constexpr bool same_text(const char* a, const char* b) {
    for (; *a != '\0' || *b != '\0'; ++a, ++b)
        if (*a != *b) return false;
    return true;
}
static_assert(same_text(Leaf.quoted, "\"leaf\"") && same_text(Registers[3].quoted, "\"edx\""),
              "a quoted name is the name between quotes");
static_assert(!same_text(Registers[0].name, Registers[1].name) && !same_text(Registers[1].name, Registers[2].name) &&
                  !same_text(Registers[2].name, Registers[3].name) && !same_text(Leaf.name, Subleaf.name),
              "a record's members have names of their own");

}  // namespace quorix::json_keys

#endif
