// What differs between the two sides of quorix --diff: an item a
// difference, by section, each with its name and each side's value as text,
// and for a CPUID register each side's distinct values and how many of its
// processors hold each. The sections find them (identity_diff.cpp,
// sets_diff.cpp, machine_diff.cpp, register_diff.cpp); the writers print
// them (diff_writers.cpp).
#ifndef QUORIX_DIFF_DIFF_ITEMS_H
#define QUORIX_DIFF_DIFF_ITEMS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "diff_side.h"
#include "field_code.h"
#include "line_block.h"

namespace quorix::diff {

enum class Section : std::uint8_t { Identity, Sets, Levels, Machine, Registers };
constexpr int SectionCount = 5;
// The text's labels and the JSON's members, by section.
inline constexpr const char* SectionLabel[SectionCount] = {"identity", "sets", "levels", "machine", "CPUID"};
inline constexpr const char* SectionKey[SectionCount] = {"identity", "sets", "levels", "machine", "cpuid"};
// What a side must hold for the section to compare: a baseline holds the
// sets and levels alone.
inline constexpr const char* SectionHeld[SectionCount] = {"identity", "sets", "levels", "machine",
                                                          "CPUID registers"};

// Text composed in place; what does not fit is cut.
struct ItemText {
    char text[256];
    std::size_t size = 0;

    static void append(void* context, const char* bytes, std::size_t n) {
        auto& t = *static_cast<ItemText*>(context);
        if (n > sizeof t.text - 1 - t.size) n = sizeof t.text - 1 - t.size;
        std::memcpy(t.text + t.size, bytes, n);
        t.size += n;
        t.text[t.size] = '\0';
    }
    bool empty() const { return size == 0; }
};

template <class Compose>
void compose(ItemText& into, Compose compose_text) {
    into.size = 0;
    into.text[0] = '\0';
    LineBlock out(Sink{ItemText::append, &into});
    compose_text(out);
}

// A register's distinct values on a side, the most shown.
constexpr int ShownValues = 4;
struct RegisterValues {
    std::int32_t count = 0;  // distinct values, none included
    struct {
        std::uint32_t value;
        std::int32_t processors;
    } values[ShownValues] = {};
    std::int32_t none = 0;  // processors without the record
};

struct Item {
    Section section = Section::Identity;
    ItemText name;
    ItemText value[2];
    // Sets and levels: why a side may not use it, where it may not.
    ItemText reason[2];
    // CPUID registers.
    std::uint32_t leaf = 0, subleaf = 0;
    Register reg = EAX;
    std::uint32_t bits = 0;
    RegisterValues values[2];
};

// The items found, in order: every section's in turn. Items beyond the
// capacity are counted, not kept.
constexpr int ItemCapacity = 2048;
struct Differences {
    const Side* side[2] = {nullptr, nullptr};
    Item items[ItemCapacity];
    int count = 0;
    int dropped = 0;

    // The next item of a section, or null (counted) where none is left.
    Item* add(Section section) {
        if (count == ItemCapacity) {
            ++dropped;
            return nullptr;
        }
        Item& item = items[count++];
        item = Item{};
        item.section = section;
        return &item;
    }
    bool any() const { return count > 0 || dropped > 0; }
    bool in(Section section) const {
        for (int i = 0; i < count; ++i)
            if (items[i].section == section) return true;
        return false;
    }
};

// An item whose values are texts: added where they differ.
template <class ComposeA, class ComposeB>
void AddIfDiffer(Differences& found, Section section, const char* name, ComposeA a, ComposeB b) {
    ItemText value[2];
    compose(value[0], a);
    compose(value[1], b);
    if (value[0].size == value[1].size && std::memcmp(value[0].text, value[1].text, value[0].size) == 0) return;
    Item* item = found.add(section);
    if (item == nullptr) return;
    compose(item->name, [name](LineBlock& out) { out.text(name); });
    item->value[0] = value[0];
    item->value[1] = value[1];
}

// The sections' comparisons, in the order the items stand.
void IdentityDifferences(Differences& found);
void SetDifferences(Differences& found, const Compiler& compiler);
void MachineDifferences(Differences& found);
void RegisterDifferences(Differences& found);

}  // namespace quorix::diff

#endif
