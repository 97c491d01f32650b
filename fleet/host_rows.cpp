// Rows of hosts: a host's answers reduced to its pattern, found by its hash
// (compared whole, not trusted to the hash) or made a row of its own.
#include "host_rows.h"

#include <cstring>

namespace quorix::fleet {

namespace {

constexpr std::uint64_t FnvBasis = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

// FNV-1a over the value's four bytes, lowest first; shifting rather than reading memory gives the
// same hash on either byte order.
constexpr std::uint64_t mixed(std::uint64_t hash, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFFu)) * FnvPrime;
    return hash;
}

// Counts and names are left out, since they differ between hosts of one pattern. The memcmp is
// exact because a Cell is one byte, so the array has no padding.
bool same_pattern(const HostRow& a, const HostRow& b) {
    return a.hash == b.hash && a.level == b.level && a.avx10 == b.avx10 && a.march == b.march &&
           std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

// A name among the first few, in file-name order.
void add_name(HostRow& row, const char* name) {
    char kept[FileNameBytes];
    std::strncpy(kept, name, sizeof kept - 1);
    kept[sizeof kept - 1] = '\0';
    // Walks back from the end to the insertion point. With a, c, d kept and b arriving, at stops
    // at 1, c moves to index 2, d drops out and b takes index 1.
    int at = row.name_count;
    while (at > 0 && std::strcmp(kept, row.names[at - 1]) < 0) --at;
    if (at >= RowNames) return;
    const int last = row.name_count < RowNames ? row.name_count : RowNames - 1;
    for (int k = last; k > at; --k) std::memcpy(row.names[k], row.names[k - 1], FileNameBytes);
    std::memcpy(row.names[at], kept, FileNameBytes);
    if (row.name_count < RowNames) ++row.name_count;
}

}  // namespace

Cell cell_of(const NameAnswer& answer) {
    if (answer.usable == Verdict::Yes) return Cell::Usable;
    if (answer.usable == Verdict::Unknown) return Cell::Unknown;
    return answer.hardware == Verdict::Yes ? Cell::Withheld : Cell::Absent;
}

void HostRows::clear() {
    count = 0;
    other_hosts = other_processors = 0;
    // The slots have no initializer, so this must run before the first add. Old rows may stay, as
    // add overwrites a row whole when it claims one.
    for (std::int16_t& slot : slots) slot = -1;
}

void HostRows::add(const Fleet& host, const char* name, const Compiler& compiler) {
    // Zeroed counts let a new row go through the same additions below as a found one.
    HostRow made{};
    std::uint64_t hash = FnvBasis;
    for (int i = 0; i < IsaSetCount; ++i) {
        made.cells[i] = cell_of(host.names[i]);
        hash = mixed(hash, static_cast<std::uint32_t>(made.cells[i]));
    }
    const LevelAnswer level = fleet_level(host);
    const LevelAnswer avx10 = fleet_avx10(host);
    made.level = static_cast<std::int8_t>(level.unknown ? UnknownLevel : level.value);
    made.avx10 = static_cast<std::int8_t>(avx10.unknown ? -1 : avx10.value);
    made.march = static_cast<std::int16_t>(march_slot(fleet_march(host, compiler)));
    hash = mixed(mixed(mixed(hash, static_cast<std::uint32_t>(made.level)), static_cast<std::uint32_t>(made.avx10)),
                 static_cast<std::uint32_t>(made.march));
    made.hash = hash;
    const auto size = static_cast<std::uint64_t>(sizeof slots / sizeof slots[0]);
    // Linear probing, wrapping from 2047 to 0. It ends because at most 1024 of the 2048 slots are
    // ever filled.
    for (std::uint64_t probe = hash % size;; probe = (probe + 1) % size) {
        const int at = slots[probe];
        if (at >= 0 && !same_pattern(rows[at], made)) continue;
        if (at < 0) {
            // The slot stays empty, so later hosts of this pattern are counted here too, while
            // patterns that already have a row still reach it.
            if (count == RowCapacity) {
                other_hosts += host.hosts;
                other_processors += host.processors;
                return;
            }
            slots[probe] = static_cast<std::int16_t>(count);
            rows[count++] = made;
        }
        HostRow& row = rows[slots[probe]];
        row.hosts += host.hosts;
        row.processors += host.processors;
        add_name(row, name);
        return;
    }
}

}  // namespace quorix::fleet
