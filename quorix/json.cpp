// The snapshot as one JSON object: identity, levels, every set of the table
// and every record, numbers as JSON numbers.
#include "identity.h"
#include "identity_lines.h"
#include "isa_rules.h"
#include "isa_sets.h"
#include "summary.h"

namespace quorix {

namespace {

// A JSON string of the processor's bytes: quotes, backslashes and control
// characters escaped, and every byte above 0x7F as the code point of the
// same value, so that any register contents make valid JSON.
void JsonString(LineBlock& out, const char* text) {
    out.character('"');
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '"' || byte == '\\') {
            out.character('\\').character(static_cast<char>(byte));
        } else if (byte < 0x20 || byte > 0x7E) {
            out.text("\\u00").hex(byte, 2);
        } else {
            out.character(static_cast<char>(byte));
        }
    }
    out.character('"');
}

void JsonBool(LineBlock& out, bool value) { out.text(value ? "true" : "false"); }

void JsonLevel(LineBlock& out, const char* key, const Level& level) {
    out.text("  \"").text(key).text("\": {\"hardware\": ").signed_decimal(level.hardware);
    out.text(", \"usable\": ").signed_decimal(level.usable).text("},\n");
}

// An answer that the recording cannot tell: nulls, and why.
void JsonUnknown(LineBlock& out, LeafKey lacking) {
    out.text("{\"hardware\": null, \"usable\": null");
    ReasonMember(out, lacking);
}

// A level, or nulls and why.
void JsonLevel(LineBlock& out, const char* key, const Watched<Level>& level) {
    if (!level.unknown) {
        JsonLevel(out, key, level.value);
        return;
    }
    out.text("  \"").text(key).text("\": ");
    JsonUnknown(out, level.lacking);
    out.text(",\n");
}

// A number of the signature, or null.
void JsonNumber(LineBlock& out, std::uint32_t value, bool unknown) {
    if (unknown) out.text("null"); else out.decimal(value);
}

// "reason": why the recording cannot tell it, after an answer of null.
void JsonReason(LineBlock& out, const char* key, LeafKey lacking) {
    out.text(",\n  \"").text(key).text("_reason\": \"");
    Gaps::why(out, lacking);
    out.character('"');
}

void JsonRecord(LineBlock& out, const InfoRecord& r, bool first) {
    out.text(first ? "\n    {\"leaf\": " : ",\n    {\"leaf\": ").decimal(r.leaf);
    out.text(", \"subleaf\": ").decimal(r.subleaf);
    out.text(", \"eax\": ").decimal(r.regs[EAX]).text(", \"ebx\": ").decimal(r.regs[EBX]);
    out.text(", \"ecx\": ").decimal(r.regs[ECX]).text(", \"edx\": ").decimal(r.regs[EDX]);
    out.character('}');
}

}  // namespace

void WriteJsonMembers(LineBlock& out, const QUORIX& snapshot, const Gaps& gaps) {
    SnapshotView view{snapshot};
    const Identity id = identity_of(view);
    out.text("{\n  \"vendor\": ");
    JsonString(out, id.vendor);
    out.text(",\n  \"brand\": ");
    const Watched<int> brand = brand_gap(view, gaps);
    if (brand.unknown) {
        out.text("null");
        JsonReason(out, "brand", brand.lacking);
    } else {
        JsonString(out, id.brand_trim());
    }
    const Watched<int> signature = signature_gap(gaps);
    out.text(",\n  \"family\": ");
    JsonNumber(out, id.family, signature.unknown);
    out.text(",\n  \"model\": ");
    JsonNumber(out, id.model, signature.unknown);
    out.text(",\n  \"stepping\": ");
    JsonNumber(out, id.stepping, signature.unknown);
    if (signature.unknown) JsonReason(out, "signature", signature.lacking);
    out.text(",\n");
    WriteIdentityMembers(out, view, JsonString, gaps);
    // XCR0 in sixteen hexadecimal digits: its bits reach 62, beyond the
    // integers that every JSON reader keeps exactly.
    out.text("  \"xcr0\": \"0x").hex(static_cast<std::uint32_t>(snapshot.XCR0() >> 32), 8);
    out.hex(static_cast<std::uint32_t>(snapshot.XCR0()), 8).text("\",\n");
    out.text("  \"tile_grantable\": ");
    JsonBool(out, snapshot.TileGrantable());
    out.text(",\n  \"user_shadow_stacks\": ");
    JsonBool(out, snapshot.UserShadowStacks());
    out.text(",\n");
    const Watched<Level> level = watched(view, gaps, [](auto& v) { return isa_rules::x8664_level(v); });
    JsonLevel(out, "level", {snapshot.X8664Level(), level.unknown, level.lacking});
    const Watched<Level> avx10 = watched(view, gaps, [](auto& v) { return isa_rules::avx10(v); });
    JsonLevel(out, "avx10", {snapshot.AVX10(), avx10.unknown, avx10.lacking});
    out.text("  \"sets\": {");
    for (int i = 0; i < IsaSetCount; ++i) {
        const IsaSet& set = IsaSets[i];
        out.text(i == 0 ? "\n    \"" : ",\n    \"").text(set.name).text("\": ");
        const Watched<Support> asked =
            watched(view, gaps, [&set](auto& v) { return isa_rules::set_support(v, set); });
        if (asked.unknown) {
            JsonUnknown(out, asked.lacking);
            continue;
        }
        const Support s = snapshot.SupportOf(set);
        out.text("{\"hardware\": ");
        JsonBool(out, s.hardware);
        out.text(", \"usable\": ");
        JsonBool(out, s.usable);
        if (s.hardware && !s.usable) {
            out.text(", \"reason\": \"");
            WhyRefused(out, view, set.state, isa_rules::refusal(view, set.state));
            out.character('"');
        }
        out.character('}');
    }
    // Every record, in the order of the leaves (7.1 after 7.0), but those
    // that the recording lacks: a saved report's refresh reads zeros for 7.1,
    // which its processor has, and the file must not say they are zeros.
    out.text("\n  },\n  \"records\": [");
    bool first = true;
    snapshot.ForEachRecord([&](const InfoRecord& r) {
        if (gaps.lacks(r.leaf, r.subleaf)) return;
        JsonRecord(out, r, first);
        first = false;
    });
    out.text(first ? "]" : "\n  ]");
}

void WriteJson(LineBlock& out, const QUORIX& snapshot, const Gaps& gaps) {
    WriteJsonMembers(out, snapshot, gaps);
    out.text("\n}\n");
}

}  // namespace quorix
