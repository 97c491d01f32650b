// The CPUID registers that differ: each side's distinct values of each
// leaf, sub-leaf and register over its processors, the bits that name a
// processor (APIC IDs) left out as the machine leaves them out when it
// compares its processors; a register differs where the sets of values
// differ, not where only their counts do (a side of more processors).
#include <algorithm>

#include "diff_items.h"
#include "identity_bits.h"
#include "record_index.h"

namespace quorix::diff {

namespace {

struct Value {
    std::uint32_t leaf, subleaf, value;
    std::uint8_t reg;
    bool used;
    std::int32_t processors[2];
};

// The distinct values of both sides, by open addressing. A machine's
// processors hold a few distinct values of each register: room for a
// thousand processors that differ in every register of every record.
constexpr int ValueSlots = 1 << 17;
Value values[ValueSlots];
Value sorted[ValueSlots];

bool same_key(const Value& v, std::uint32_t leaf, std::uint32_t subleaf, int reg) {
    return v.leaf == leaf && v.subleaf == subleaf && v.reg == reg;
}

// False where the table is full.
bool count(std::uint32_t leaf, std::uint32_t subleaf, int reg, std::uint32_t value, int side, int& used) {
    std::uint32_t slot = (machine_detail::key_hash(leaf, subleaf, static_cast<std::uint32_t>(reg)) ^
                          value * 0x9E3779B1u) &
                         (ValueSlots - 1);
    for (;;) {
        Value& v = values[slot];
        if (!v.used) {
            if (used >= ValueSlots * 3 / 4) return false;
            ++used;
            v = Value{leaf, subleaf, value, static_cast<std::uint8_t>(reg), true, {0, 0}};
        }
        if (same_key(v, leaf, subleaf, reg) && v.value == value) {
            ++v.processors[side];
            return true;
        }
        slot = (slot + 1) & (ValueSlots - 1);
    }
}

bool before(const Value& a, const Value& b) {
    if (a.leaf != b.leaf) return a.leaf < b.leaf;
    if (a.subleaf != b.subleaf) return a.subleaf < b.subleaf;
    if (a.reg != b.reg) return a.reg < b.reg;
    return a.value < b.value;
}

const char* const RegisterName[] = {"EAX", "EBX", "ECX", "EDX"};

// "0x00200800 on 20 processors, no record on 2 processors".
void ValuesText(LineBlock& out, const RegisterValues& v, std::int32_t shown) {
    const auto on = [&](std::int32_t n) { out.text(" on ").signed_decimal(n).text(n == 1 ? " processor" : " processors"); };
    const char* separator = "";
    for (int i = 0; i < shown; ++i) {
        out.text(separator).prefixed_hex(v.values[i].value, 8);
        on(v.values[i].processors);
        separator = ", ";
    }
    const std::int32_t present = v.count - (v.none > 0 ? 1 : 0);
    if (present > shown) {
        out.text(separator).signed_decimal(present - shown).text(" more values");
        separator = ", ";
    }
    if (v.none > 0) {
        out.text(separator).text("no record");
        if (present > 0) on(v.none);
    }
}

// One register's values on both sides, sorted[first] to sorted[end - 1].
void RegisterItem(Differences& found, int first, int end) {
    bool differ = false;
    RegisterValues side_values[2];
    std::int32_t shown[2] = {0, 0};
    std::uint32_t bits = 0;
    const std::uint32_t base = sorted[first].value;
    for (int s = 0; s < 2; ++s) {
        std::int32_t held = 0;
        for (int i = first; i < end; ++i) {
            const Value& v = sorted[i];
            if (v.processors[s] == 0) {
                differ = true;  // a value of the other side alone
                continue;
            }
            held += v.processors[s];
            ++side_values[s].count;
            if (shown[s] < ShownValues) side_values[s].values[shown[s]++] = {v.value, v.processors[s]};
        }
        side_values[s].none = found.side[s]->recording->processor_count - held;
        if (side_values[s].none > 0) ++side_values[s].count;
    }
    if ((side_values[0].none > 0) != (side_values[1].none > 0)) differ = true;
    if (!differ) return;
    for (int i = first; i < end; ++i) bits |= sorted[i].value ^ base;
    if (side_values[0].none > 0 || side_values[1].none > 0)
        for (int i = first; i < end; ++i) bits |= sorted[i].value;
    Item* item = found.add(Section::Registers);
    if (item == nullptr) return;
    const Value& key = sorted[first];
    item->leaf = key.leaf;
    item->subleaf = key.subleaf;
    item->reg = static_cast<Register>(key.reg);
    item->bits = bits;
    compose(item->name, [&](LineBlock& out) {
        out.text("leaf ").prefixed_hex(key.leaf);
        if (key.subleaf != 0) out.text(" sub-leaf ").decimal(key.subleaf);
        out.character(' ').text(RegisterName[key.reg & 3]);
        // A record of one side alone, all zeros, differs in no bit.
        if (bits != 0 && (bits & (bits - 1)) == 0) {
            int bit = 0;
            while ((bits >> bit) != 1u) ++bit;
            out.text(" bit ").decimal(static_cast<std::uint32_t>(bit));
        } else if (bits != 0) {
            out.text(" bits ").prefixed_hex(bits, 8);
        }
    });
    for (int s = 0; s < 2; ++s) {
        item->values[s] = side_values[s];
        compose(item->value[s], [&](LineBlock& out) { ValuesText(out, side_values[s], shown[s]); });
    }
}

}  // namespace

void RegisterDifferences(Differences& found) {
    for (Value& v : values) v.used = false;
    int used = 0;
    bool full = false;
    for (int s = 0; s < 2 && !full; ++s) {
        const replay::MachineRecording& recording = *found.side[s]->recording;
        for (int i = 0; i < recording.count && !full; ++i) {
            const InfoRecord& record = recording.entries[i];
            const RegSet named = identity_bits(record.leaf);
            for (int r = 0; r < 4 && !full; ++r)
                full = !count(record.leaf, record.subleaf, r, record.regs[r] & ~named[r], s, used);
        }
    }
    if (full) {
        if (Item* item = found.add(Section::Registers)) {
            compose(item->name, [](LineBlock& out) { out.text("registers"); });
            compose(item->value[0], [](LineBlock& out) {
                out.text("more distinct values than the comparison holds: not compared");
            });
            item->value[1] = item->value[0];
        }
        return;
    }
    int n = 0;
    for (const Value& v : values)
        if (v.used) sorted[n++] = v;
    std::sort(sorted, sorted + n, before);
    for (int first = 0; first < n;) {
        int end = first + 1;
        while (end < n && same_key(sorted[end], sorted[first].leaf, sorted[first].subleaf, sorted[first].reg)) ++end;
        RegisterItem(found, first, end);
        first = end;
    }
}

}  // namespace quorix::diff
