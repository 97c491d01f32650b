// The snapshot as one JSON object: identity, levels, every set of the table
// and every record, numbers as JSON numbers.
#include "identity.h"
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

}  // namespace

void WriteJson(LineBlock& out, const QUORIX& snapshot) {
    SnapshotView view{snapshot};
    const Identity id = identity_of(view);
    out.text("{\n  \"vendor\": ");
    JsonString(out, id.vendor);
    out.text(",\n  \"brand\": ");
    JsonString(out, id.brand_trim());
    out.text(",\n  \"family\": ").decimal(id.family);
    out.text(",\n  \"model\": ").decimal(id.model);
    out.text(",\n  \"stepping\": ").decimal(id.stepping).text(",\n");
    JsonLevel(out, "level", snapshot.X8664Level());
    JsonLevel(out, "avx10", snapshot.AVX10());
    out.text("  \"sets\": {");
    for (int i = 0; i < IsaSetCount; ++i) {
        const Support s = snapshot.Set(IsaSets[i]);
        out.text(i == 0 ? "\n    \"" : ",\n    \"").text(IsaSets[i].name).text("\": {\"hardware\": ");
        JsonBool(out, s.hardware);
        out.text(", \"usable\": ");
        JsonBool(out, s.usable);
        out.character('}');
    }
    out.text("\n  },\n  \"records\": [");
    for (std::int32_t i = 0; i < snapshot.InfoCount(); ++i) {
        const InfoRecord& r = snapshot.Info[i];
        out.text(i == 0 ? "\n    {\"leaf\": " : ",\n    {\"leaf\": ").decimal(r.leaf);
        out.text(", \"subleaf\": ").decimal(r.subleaf);
        out.text(", \"eax\": ").decimal(r.regs[EAX]).text(", \"ebx\": ").decimal(r.regs[EBX]);
        out.text(", \"ecx\": ").decimal(r.regs[ECX]).text(", \"edx\": ").decimal(r.regs[EDX]);
        out.character('}');
    }
    out.text(snapshot.InfoCount() == 0 ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace quorix
