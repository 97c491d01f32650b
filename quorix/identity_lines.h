// What the processor is, in the quorix program's summary and JSON: its
// microarchitecture and product line, the -march of each GCC and Clang the
// tables cover, and the hypervisor beneath; unknown where they read a leaf
// that a recording lacks.
#ifndef QUORIX_QUORIX_IDENTITY_LINES_H
#define QUORIX_QUORIX_IDENTITY_LINES_H

#include <initializer_list>

#include "gaps.h"
#include "hypervisor.h"
#include "identity.h"
#include "json_emitter.h"
#include "line_block.h"
#include "march.h"
#include "march32.h"
#include "march_of_uarch.h"
#include "microarchitecture.h"
#include "text_layout.h"

namespace quorix {

// Whether the brand reads a leaf that the recording lacks; the brand leaves
// read again only then.
template <class View>
Watched<int> brand_gap(View& view, const Gaps& gaps) {
    if (!gaps.any()) return {0, false, {}};
    return watched(view, gaps, [](auto& v) {
        char brand[BrandLength + 1];
        return brand_text(v, brand);
    });
}

// Whether the recording lacks the signature, leaf 1 EAX.
inline Watched<int> signature_gap(const Gaps& gaps) {
    const LeafKey leaf1 = {field_leaf(signature_codes::Stepping), field_subleaf(signature_codes::Stepping)};
    return {0, gaps.lacks(leaf1.leaf, leaf1.subleaf), leaf1};
}

// "unknown (the dump has no leaf 0x1)".
inline void UnknownText(LineBlock& out, LeafKey lacking) {
    out.text("unknown (");
    Gaps::why(out, lacking);
    out.character(')');
}

// "uarch:", "product:" and "hypervisor:" lines.
template <class View>
void WriteIdentityLines(LineBlock& out, View& view, const Gaps& gaps) {
    const Watched<Microarchitecture> m = watched(view, gaps, [](auto& v) { return microarchitecture(v); });
    text_layout::Label(out, "uarch");
    if (m.unknown) {
        UnknownText(out, m.lacking);
    } else {
        char text[MicroarchitectureTextBytes];
        core_text(m.value, text, sizeof text);
        out.escaped(text);
    }
    out.character('\n');
    text_layout::Label(out, "product");
    if (m.unknown)
        UnknownText(out, m.lacking);
    else
        out.escaped(m.value.known && m.value.product_line != nullptr ? m.value.product_line : "unknown");
    out.character('\n');
    const Watched<Hypervisor> h = watched(view, gaps, [](auto& v) { return hypervisor_of(v); });
    text_layout::Label(out, "hypervisor");
    out.character(' ');
    if (h.unknown) {
        UnknownText(out, h.lacking);
    } else {
        char name[64];
        hypervisor_text(h.value, name, sizeof name);
        out.escaped(name);
        if (h.value.present && h.value.range_valid) out.text(", leaves to ").prefixed_hex(h.value.largest_leaf, 8);
    }
    out.character('\n');
}

// The -march that --march prints for a compiler: the x86-64 name, or on a
// processor without long mode the 32-bit one; unknown where it reads a leaf
// that the recording lacks.
template <class View>
Watched<const char*> march_for(View& view, const Compiler& compiler, const Gaps& gaps) {
    return watched(view, gaps, [&compiler](auto& v) {
        const Microarchitecture m = microarchitecture(v);
        return march_of_width(v, m.known ? m.product_line : nullptr, compiler);
    });
}

// The -mtune that --mtune prints for a compiler; unknown where it reads a
// leaf that the recording lacks.
template <class View>
Watched<const char*> mtune_for(View& view, const Compiler& compiler, const Gaps& gaps) {
    return watched(view, gaps, [&compiler](auto& v) {
        const Microarchitecture m = microarchitecture(v);
        return mtune_of_width(v, m.known ? m.product_line : nullptr, compiler);
    });
}

// "reason": "the dump has no leaf 0x1": the member of an object whose
// answer the recording cannot tell.
inline void ReasonMember(JsonEmitter& json, LeafKey lacking) {
    json.key("reason").string_of([lacking](LineBlock& text) { Gaps::why(text, lacking); });
}

// The members "microarchitecture", "product_line", "march" and
// "hypervisor" of the object open in json. What the recording cannot tell
// is null, and its object says why ("reason").
template <class View>
void WriteIdentityMembers(JsonEmitter& json, View& view, const Gaps& gaps) {
    const Watched<Microarchitecture> asked = watched(view, gaps, [](auto& v) { return microarchitecture(v); });
    const Microarchitecture& m = asked.value;
    json.key("microarchitecture").begin_object(JsonLayout::Inline);
    if (asked.unknown) {
        json.key("known").null().key("core").null().key("efficiency_core").null();
        ReasonMember(json, asked.lacking);
        json.end_object().key("product_line").null();
    } else {
        json.key("known").boolean(m.known);
        json.key("core").string_or_null(m.known ? m.core : nullptr);
        json.key("efficiency_core").string_or_null(m.known ? m.efficiency_core : nullptr);
        json.end_object().key("product_line").string_or_null(m.known ? m.product_line : nullptr);
    }
    json.key("march").begin_object(JsonLayout::Inline);
    bool march_unknown = false;
    LeafKey march_lacking = {};
    // "gcc12" to "gcc15", then "clang14" to "clang19"; a major alone is its
    // first release. Between GCC's majors, each point release that brings
    // or changes a name ("gcc12.3").
    for (const CompilerKind kind : {CompilerKind::Gcc, CompilerKind::Clang}) {
        const bool clang = kind == CompilerKind::Clang;
        const int oldest = clang ? ClangOldest : MarchOldestGcc, newest = clang ? ClangNewest : MarchNewestGcc;
        for (int major = oldest; major <= newest; ++major) {
            for (int minor = 1; minor <= MarchHighestMinor; ++minor) {
                if (minor > 1 && (clang || !march_point_release(Version{major, minor}))) continue;
                json.key_of([&](LineBlock& name) {
                    name.text(clang ? "clang" : "gcc").decimal(static_cast<std::uint32_t>(major));
                    if (minor > 1) name.character('.').decimal(static_cast<std::uint32_t>(minor));
                });
                const Watched<const char*> name = march_for(view, Compiler{kind, Version{major, minor}}, gaps);
                if (name.unknown && !march_unknown) march_lacking = name.lacking;
                march_unknown = march_unknown || name.unknown;
                json.string_or_null(name.unknown ? nullptr : name.value);
            }
        }
    }
    if (march_unknown) ReasonMember(json, march_lacking);
    json.end_object().key("hypervisor");
    const Watched<Hypervisor> h = watched(view, gaps, [](auto& v) { return hypervisor_of(v); });
    if (h.unknown) {
        json.begin_object(JsonLayout::Inline).key("name").null().key("known").null().key("largest_leaf").null();
        ReasonMember(json, h.lacking);
        json.end_object();
        return;
    }
    if (!h.value.present) {
        json.null();
        return;
    }
    char name[64];
    hypervisor_text(h.value, name, sizeof name);
    json.begin_object(JsonLayout::Inline).key("name").string(name).key("known").boolean(h.value.name != nullptr);
    json.key("largest_leaf");
    if (h.value.range_valid)
        json.number(h.value.largest_leaf);
    else
        json.null();
    json.end_object();
}

}  // namespace quorix

#endif
