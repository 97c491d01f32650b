// The snapshot as one JSON object: identity, levels, every set of the table
// and every record, numbers as JSON numbers.
#include "identity.h"
#include "identity_lines.h"
#include "isa_rules.h"
#include "isa_sets.h"
#include "json_emitter.h"
#include "json_keys.h"
#include "summary.h"

namespace quorix {

namespace {

static_assert(EAX == 0 && EBX == 1 && ECX == 2 && EDX == 3, "a record's registers are named by their number");

// {"hardware": 3, "usable": 2}.
void JsonLevel(JsonEmitter& json, const char* key, const Level& level) {
    json.key(key).begin_object(JsonLayout::Inline);
    json.key("hardware").number(level.hardware).key("usable").number(level.usable).end_object();
}

// An answer that the recording cannot tell: nulls, and why.
void JsonUnknown(JsonEmitter& json, LeafKey lacking) {
    json.begin_object(JsonLayout::Inline).key("hardware").null().key("usable").null();
    ReasonMember(json, lacking);
    json.end_object();
}

// A level, or nulls and why.
void JsonLevel(JsonEmitter& json, const char* key, const Watched<Level>& level) {
    if (level.unknown)
        JsonUnknown(json.key(key), level.lacking);
    else
        JsonLevel(json, key, level.value);
}

// A number of the signature, or null.
void JsonNumber(JsonEmitter& json, std::uint32_t value, bool unknown) {
    if (unknown)
        json.null();
    else
        json.number(value);
}

// "brand_reason": why the recording cannot tell the member before it, null.
void JsonReason(JsonEmitter& json, const char* key, LeafKey lacking) {
    json.key(key).string_of([lacking](LineBlock& text) { Gaps::why(text, lacking); });
}

// {"leaf": 4, "subleaf": 1, "eax": ..., "ebx": ..., "ecx": ..., "edx": ...}.
void JsonRecord(JsonEmitter& json, const InfoRecord& r) {
    json.begin_object(JsonLayout::Inline);
    json.key(json_keys::Leaf.name).number(r.leaf).key(json_keys::Subleaf.name).number(r.subleaf);
    for (int reg = 0; reg < 4; ++reg) json.key(json_keys::Registers[reg].name).number(r.regs[reg]);
    json.end_object();
}

}  // namespace

void WriteJsonMembers(JsonEmitter& json, const QUORIX& snapshot, const Gaps& gaps, const ClockContext& clocks) {
    SnapshotView view{snapshot};
    const Identity id = identity_of(view);
    json.key("vendor").string(id.vendor);
    const Watched<int> brand = brand_gap(view, gaps);
    if (brand.unknown)
        JsonReason(json.key("brand").null(), "brand_reason", brand.lacking);
    else
        json.key("brand").string(id.brand_trim());
    const Watched<int> signature_read = signature_gap(gaps);
    JsonNumber(json.key("family"), id.family, signature_read.unknown);
    JsonNumber(json.key("model"), id.model, signature_read.unknown);
    JsonNumber(json.key("stepping"), id.stepping, signature_read.unknown);
    if (signature_read.unknown) JsonReason(json, "signature_reason", signature_read.lacking);
    WriteIdentityMembers(json, view, gaps);
    WriteClockMembers(json, view, gaps, clocks);
    // XCR0 in sixteen hexadecimal digits: its bits reach 62, beyond the
    // integers that every JSON reader keeps exactly.
    json.key(json_keys::Xcr0.name).hex_string(snapshot.XCR0(), 16);
    json.key(json_keys::TileGrantable.name).boolean(snapshot.TileGrantable());
    json.key(json_keys::UserShadowStacks.name).boolean(snapshot.UserShadowStacks());
    const Watched<Level> level = watched(view, gaps, [](auto& v) { return isa_rules::x8664_level(v); });
    JsonLevel(json, "level", {snapshot.X8664Level(), level.unknown, level.lacking});
    const Watched<Level> avx10 = watched(view, gaps, [](auto& v) { return isa_rules::avx10(v); });
    JsonLevel(json, "avx10", {snapshot.AVX10(), avx10.unknown, avx10.lacking});
    json.key("sets").begin_object();
    for (const IsaSet& set : IsaSets) {
        json.key(set.name);
        const Watched<Support> asked =
            watched(view, gaps, [&set](auto& v) { return isa_rules::set_support(v, set); });
        if (asked.unknown) {
            JsonUnknown(json, asked.lacking);
            continue;
        }
        const Support s = snapshot.SupportOf(set);
        json.begin_object(JsonLayout::Inline).key("hardware").boolean(s.hardware).key("usable").boolean(s.usable);
        if (s.hardware && !s.usable) {
            json.key("reason").string_of([&](LineBlock& text) {
                WhyRefused(text, view, set.state, isa_rules::refusal(view, set.state));
            });
        }
        json.end_object();
    }
    json.end_object();
    // Every record, in the order of the leaves (7.1 after 7.0), but those
    // that the recording lacks: a saved report's refresh reads zeros for 7.1,
    // which its processor has, and the file must not say they are zeros.
    json.key(json_keys::Records.name).begin_array();
    snapshot.ForEachRecord([&](const InfoRecord& r) {
        if (gaps.lacks(r.leaf, r.subleaf)) return;
        JsonRecord(json, r);
    });
    // The hypervisor's timing leaf, of which the snapshot keeps no record:
    // a record of its own, so that the file reads back to the same clocks.
    if (clocks.has_timing_leaf && clocks.timing_leaf != RegSet{})
        JsonRecord(json, InfoRecord{clock_codes::TimingLeaf, 0, clocks.timing_leaf});
    json.end_array();
}

void WriteJson(LineBlock& out, const QUORIX& snapshot, const Gaps& gaps, const ClockContext& clocks) {
    JsonEmitter json(out);
    json.begin_object();
    WriteJsonMembers(json, snapshot, gaps, clocks);
    json.end_object();
    out.character('\n');
}

}  // namespace quorix
