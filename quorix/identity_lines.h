// What the processor is, in the quorix program's summary and JSON: its
// microarchitecture and product line, the -march of each GCC the table
// covers, and the hypervisor beneath.
#ifndef QUORIX_QUORIX_IDENTITY_LINES_H
#define QUORIX_QUORIX_IDENTITY_LINES_H

#include "hypervisor.h"
#include "line_block.h"
#include "march.h"
#include "march_of_uarch.h"
#include "microarchitecture.h"
#include "text_layout.h"

namespace quorix {

// "uarch:", "product:" and "hypervisor:" lines.
template <class View>
void WriteIdentityLines(LineBlock& out, View& view) {
    // Read through the view, so the same code serves live CPUID and a recorded snapshot.
    const Microarchitecture m = microarchitecture(view);
    char text[MicroarchitectureTextBytes];
    core_text(m, text, sizeof text);
    text_layout::Label(out, "uarch");
    out.escaped(text).character('\n');
    text_layout::Label(out, "product");
    // A known microarchitecture may still have no product line, so both cases end in the same
    // word.
    out.escaped(m.known && m.product_line != nullptr ? m.product_line : "unknown").character('\n');
    const Hypervisor h = hypervisor_of(view);
    char name[64];
    hypervisor_text(h, name, sizeof name);
    text_layout::Label(out, "hypervisor");
    out.character(' ').escaped(name);
    // The end of the leaf range follows in eight hexadecimal digits, and is left out where it is
    // not valid; the name alone then ends the line.
    if (h.present && h.range_valid) out.text(", leaves to 0x").hex(h.largest_leaf, 8);
    out.character('\n');
}

// The members "microarchitecture", "product_line", "march" and
// "hypervisor", each followed by ",\n".
template <class View>
void WriteIdentityMembers(LineBlock& out, View& view, void (*string)(LineBlock&, const char*)) {
    const Microarchitecture m = microarchitecture(view);
    out.text("  \"microarchitecture\": {\"known\": ").text(m.known ? "true" : "false");
    out.text(", \"core\": ");
    // The callback writes the quotes itself, so a missing value goes through text() to become a
    // bare JSON null and not a string.
    if (m.known) string(out, m.core); else out.text("null");
    out.text(", \"efficiency_core\": ");
    if (m.known && m.efficiency_core != nullptr) string(out, m.efficiency_core); else out.text("null");
    out.text("},\n  \"product_line\": ");
    if (m.known && m.product_line != nullptr) string(out, m.product_line); else out.text("null");
    // Looked up once, before the loop, as it does not depend on the GCC. Null for an unknown
    // microarchitecture.
    const char* own = m.known ? march_of_product_line(m.product_line) : nullptr;
    out.text(",\n  \"march\": {");
    for (int gcc = MarchOldestGcc; gcc <= MarchNewestGcc; ++gcc) {
        // The comma stands before the key, except for the oldest GCC, so that no trailing comma is
        // left in the object.
        out.text(gcc == MarchOldestGcc ? "\"gcc" : ", \"gcc").decimal(static_cast<std::uint32_t>(gcc)).text("\": ");
        const char* name = best_march(view, own, gcc);
        if (name != nullptr) string(out, name); else out.text("null");
    }
    out.text("},\n  \"hypervisor\": ");
    const Hypervisor h = hypervisor_of(view);
    if (!h.present) {
        // Ends with the same comma and newline as the full object below, because the caller writes
        // its next member straight after.
        out.text("null,\n");
        return;
    }
    char name[64];
    hypervisor_text(h, name, sizeof name);
    out.text("{\"name\": ");
    string(out, name);
    out.text(", \"known\": ").text(h.name != nullptr ? "true" : "false").text(", \"largest_leaf\": ");
    if (h.range_valid) out.decimal(h.largest_leaf); else out.text("null");
    out.text("},\n");
}

}  // namespace quorix

#endif
