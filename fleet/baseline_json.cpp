// The baseline's JSON: the answers in the members of quorix --json
// ("vendor", "level", "avx10", "march", "sets"), then what a baseline needs
// to be read back and combined again: the verdicts of the levels and AVX10
// names ("names"), who lacks each answer ("lacking"), the hosts by their own
// answers ("split") and the shared facts behind the -march ("fleet").
#include <cstdio>
#include <cstring>

#include "baseline.h"
#include "json_emitter.h"

namespace quorix::fleet {

// A kind that VendorNames does not list gives "unknown", a word the reader accepts as a vendor.
const char* vendor_name(VendorKind kind) {
    for (const VendorName& v : VendorNames)
        if (v.kind == kind) return v.text;
    return "unknown";
}

namespace {

// The reader compares with these same words, so a change here would make it refuse the baselines
// written.
constexpr const char* Mixed = "mixed";
constexpr const char* UnknownKey = "unknown";

// Three answers in one JSON value: true, false, and null for unknown, which the reader turns back
// in the same way.
void verdict_value(JsonEmitter& json, Verdict v) {
    if (v == Verdict::Unknown)
        json.null();
    else
        json.boolean(v == Verdict::Yes);
}

void verdicts(JsonEmitter& json, const NameAnswer& name) {
    json.begin_object(JsonLayout::Inline).key("hardware");
    verdict_value(json, name.hardware);
    json.key("usable");
    verdict_value(json, name.usable);
    json.end_object();
}

// The cast to unsigned is reached only when the answer is known; an unknown one becomes null
// whatever its value holds.
void level_member(JsonEmitter& json, const char* key, LevelAnswer hardware, LevelAnswer usable) {
    json.key(key).begin_object(JsonLayout::Inline).key("hardware");
    if (hardware.unknown)
        json.null();
    else
        json.number(static_cast<std::uint32_t>(hardware.value));
    json.key("usable");
    if (usable.unknown)
        json.null();
    else
        json.number(static_cast<std::uint32_t>(usable.value));
    json.end_object();
}

// Writes its members into an object the caller has opened. The totals come first and stand on
// their own, since the list holds only the first hosts and, for each, its first processors.
void places(JsonEmitter& json, const Lacking& lacking) {
    json.key("hosts").number(lacking.hosts).key("processors").number(lacking.processors);
    json.key("first").begin_array();
    for (int i = 0; i < lacking.count; ++i) {
        const HostPlaces& host = lacking.first[i];
        json.begin_object(JsonLayout::Inline).key("file").string(host.file).key("processors").number(host.processors);
        json.key("first").begin_array();
        for (int k = 0; k < host.count; ++k) json.number(host.first[k]);
        json.end_array().key("alone").boolean(host.alone).end_object();
    }
    json.end_array();
}

// The two special slots are tested before MarchRows is indexed. No -march is written as the name
// of the lowest level, and slot_of() in the reader turns both words back.
const char* slot_name(int slot) {
    if (slot == NoMarch) return X8664LevelName[0];
    if (slot == UnknownMarch) return UnknownKey;
    return MarchRows[slot].name;
}

// Mixed goes first, as the value counts only when the hosts agree; a negative row, which means
// none, becomes null.
void row_or_mixed(JsonEmitter& json, const Shared<int>& row) {
    if (row.mixed())
        json.string(Mixed);
    else if (row.value < 0)
        json.null();
    else
        json.string(MarchRows[row.value].name);
}

}  // namespace

void WriteBaselineJson(LineBlock& out, const Fleet& fleet) {
    JsonEmitter json(out);
    json.begin_object();
    json.key("hosts").number(fleet.hosts).key("processors").number(fleet.processors);
    // Left out when the vendors differ or are unknown. The reader skips this member and takes the
    // vendor from "fleet", where it is always written.
    if (fleet.vendor.one() && fleet.vendor.value != VendorKind::Unknown)
        json.key("vendor").string(vendor_name(fleet.vendor.value));
    level_member(json, "level", fleet_level(fleet, true), fleet_level(fleet));
    level_member(json, "avx10", fleet_avx10(fleet, true), fleet_avx10(fleet));
    // The keys of quorix --json's "march", without "gcc" (every GCC), which
    // the split keeps.
    json.key("march").begin_object(JsonLayout::Inline);
    for (int k = 1; k < compiler_key_count(); ++k) {
        char name[24];
        compiler_key_name(k, name, sizeof name);
        const FleetMarch march = fleet_march(fleet, compiler_key(k));
        // An unknown answer and no -march at all both give null here; the split below keeps them
        // apart.
        json.key(name).string_or_null(march.unknown || march.row == nullptr ? nullptr : march.row->name);
    }
    json.end_object();
    json.key("sets").begin_object();
    // The first IsaSetCount check names are the sets and the rest go under "names". The reader
    // refuses a name under the wrong one of the two.
    for (int i = 0; i < IsaSetCount; ++i) verdicts(json.key(check_name(i)), fleet.names[i]);
    json.end_object();
    json.key("names").begin_object();
    for (int i = IsaSetCount; i < CheckNameCount; ++i) verdicts(json.key(check_name(i)), fleet.names[i]);
    json.end_object();
    json.key("lacking").begin_object();
    for (int i = 0; i < CheckNameCount; ++i) {
        const NameAnswer& name = fleet.names[i];
        // A name that no processor lacks or leaves unknown is left out; the reader asks for its
        // verdicts but not for this entry.
        if (name.no.processors == 0 && name.unknown.processors == 0) continue;
        json.key(check_name(i)).begin_object();
        places(json, name.no);
        // The unknown places have the same members one level deeper, which is why the reader looks
        // for them at depth 4 and not 3.
        json.key("unknown").begin_object();
        places(json, name.unknown);
        json.end_object().end_object();
    }
    json.end_object();
    json.key("split").begin_object();
    json.key("level").begin_object(JsonLayout::Inline);
    for (int level = 0; level <= UnknownLevel; ++level)
        if (fleet.split.level[level] != 0)
            json.key(level == UnknownLevel ? UnknownKey : X8664LevelName[level]).number(fleet.split.level[level]);
    json.end_object();
    json.key("march").begin_object();
    // Starts at 0, unlike "march" above, so the split has every compiler key; slots without hosts
    // are left out.
    for (int k = 0; k < compiler_key_count(); ++k) {
        char name[24];
        compiler_key_name(k, name, sizeof name);
        json.key(name).begin_object(JsonLayout::Inline);
        for (int slot = 0; slot < MarchSlots; ++slot)
            if (fleet.split.march[k][slot] != 0) json.key(slot_name(slot)).number(fleet.split.march[k][slot]);
        json.end_object();
    }
    json.end_object().end_object();
    json.key("fleet").begin_object(JsonLayout::Inline).key("vendor");
    // These members keep "mixed" apart from unknown or none, a difference that a later combination
    // needs and the answers above do not show.
    json.string(fleet.vendor.mixed() ? Mixed : vendor_name(fleet.vendor.value));
    json.key("own_march");
    row_or_mixed(json, fleet.own.row);
    json.key("line");
    if (fleet.own.line.mixed())
        json.string(Mixed);
    else if (fleet.own.line.value < 0)
        json.null();
    else
        json.number(static_cast<std::uint32_t>(fleet.own.line.value));
    json.key("newest_march").string_or_null(fleet.own.newest >= 0 ? MarchRows[fleet.own.newest].name : nullptr);
    json.end_object();
    json.end_object();
    out.character('\n');
}

}  // namespace quorix::fleet
