// The JSON emitter: the layout quorix --json prints (commas, line breaks,
// indentation, empty containers), strings valid JSON whatever their bytes,
// and numbers at the ends of their ranges.
#include "json_emitter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "json_keys.h"

namespace {

using quorix::JsonEmitter;
using quorix::JsonLayout;
using quorix::LineBlock;
using quorix::Sink;

// The sink's callback: `context` is the `&text` that `written` hands over beside it. The size is
// given, so the bytes need no terminator.
void append(void* context, const char* bytes, std::size_t size) {
    static_cast<std::string*>(context)->append(bytes, size);
}

// What emit writes, through a line block of the least size, so that long
// texts cross its flushes; the emitter starts at `level`.
std::string written(const std::function<void(JsonEmitter&)>& emit, int level = 0) {
    std::string text;
    {
        // Nothing here calls flush, so whatever `out` still holds has to reach `text` as this
        // inner block ends and destroys it, before the return. `text` is declared outside because
        // it must outlive `out`.
        LineBlock out(Sink{append, &text, LineBlock::LeastBlock});
        JsonEmitter json(out, level);
        emit(json);
    }
    return text;
}

struct LayoutCase {
    const char* what;
    int level;
    std::function<void(JsonEmitter&)> emit;
    const char* text;
};

TEST(JsonEmitter, LaysOutContainersAsTheWritersPrint) {
    const LayoutCase cases[] = {
        {"members a line, containers on a line inside, empty ones", 0,
         [](JsonEmitter& j) {
             // Each call returns the emitter, so a chain reads in the order of the text; a key
             // comes first and the next call gives its value.
             j.begin_object().key("vendor").string("GenuineIntel");
             j.key("level").begin_object(JsonLayout::Inline).key("hardware").number(3).key("usable").number(2);
             j.end_object();
             j.key("sets").begin_object().key("sse").begin_object(JsonLayout::Inline).key("hardware").boolean(true);
             // An end call closes the innermost open container: the first one here closes "sse",
             // the last one "sets".
             j.end_object().key("avx").null().end_object();
             j.key("records").begin_array().begin_object(JsonLayout::Inline).key("leaf").number(0u).end_object();
             j.begin_object(JsonLayout::Inline).key("leaf").number(1u).end_object().end_array();
             // An empty container prints as [] in either layout, with no line break between its
             // brackets; this one would put its items on lines, the next is Inline.
             j.key("none").begin_array().end_array();
             j.key("nothing").begin_array(JsonLayout::Inline).end_array().end_object();
         },
         "{\n"
         "  \"vendor\": \"GenuineIntel\",\n"
         "  \"level\": {\"hardware\": 3, \"usable\": 2},\n"
         "  \"sets\": {\n"
         "    \"sse\": {\"hardware\": true},\n"
         "    \"avx\": null\n"
         "  },\n"
         "  \"records\": [\n"
         "    {\"leaf\": 0},\n"
         "    {\"leaf\": 1}\n"
         "  ],\n"
         "  \"none\": [],\n"
         "  \"nothing\": []\n"
         "}"},
        {"members on the line of the one before, from a member's level", 1,
         [](JsonEmitter& j) {
             // At level 1 the opening brace is not indented, as it would follow a key; members
             // stand at 2 x (1 + 1) = 4 spaces and the closing brace at 2. `key_on_line` changes
             // only the separator before its own key: "packages" starts a line again.
             j.begin_object().key("allowed").number(2).key_on_line("visited").number(1);
             j.key("packages").number(1).key_on_line("places").begin_object(JsonLayout::Inline);
             j.key("source").string("cpuid").key("reason").null().end_object();
             j.key("processors").begin_array().begin_object(JsonLayout::Inline).key("number").number(0u);
             j.key("cpus").begin_array(JsonLayout::Inline).number(0u).number(2u).end_array();
             j.end_object().end_array().end_object();
         },
         "{\n"
         "    \"allowed\": 2, \"visited\": 1,\n"
         "    \"packages\": 1, \"places\": {\"source\": \"cpuid\", \"reason\": null},\n"
         "    \"processors\": [\n"
         "      {\"number\": 0, \"cpus\": [0, 2]}\n"
         "    ]\n"
         "  }"},
        {"a container of lines inside one on a line is on the line", 0,
         [](JsonEmitter& j) {
             // Neither inner begin asks for Inline; both take it from the array around them, and
             // the 2 after them stays on the line too.
             j.begin_array(JsonLayout::Inline).begin_object().key("a").number(1).key("b").begin_array();
             j.string("x").end_array().end_object().number(2).end_array();
         },
         "[{\"a\": 1, \"b\": [\"x\"]}, 2]"},
        {"a key composed, a value composed", 0,
         [](JsonEmitter& j) {
             // The callbacks write into a LineBlock and the emitter adds the quotes around the
             // result. `hex(7, 8)` gives only the digits 00000007, so the text before it supplies
             // the 0x, which `hex_string` writes by itself.
             j.begin_object(JsonLayout::Inline).key_of([](LineBlock& out) { out.text("gcc").decimal(12).text(".3"); });
             j.string("znver4").key("reason").string_of([](LineBlock& out) { out.text("leaf 0x").hex(7, 8); });
             j.end_object();
         },
         "{\"gcc12.3\": \"znver4\", \"reason\": \"leaf 0x00000007\"}"},
        {"a string or null", 0,
         [](JsonEmitter& j) {
             // A null pointer becomes a bare null, without quotes, and still counts as an element
             // with its comma.
             j.begin_array(JsonLayout::Inline).string_or_null("Zen 4").string_or_null(nullptr).end_array();
         },
         "[\"Zen 4\", null]"},
        {"the keys that the reader reads back", 0,
         [](JsonEmitter& j) {
             namespace keys = quorix::json_keys;
             // The names come from the shared key table while the expected text spells them out,
             // so a key renamed in the table fails here.
             j.begin_object(JsonLayout::Inline).key(keys::Leaf.name).number(7u).key(keys::Subleaf.name).number(1u);
             for (const auto& reg : keys::Registers) j.key(reg.name).number(0u);
             // 0x2E7 has three digits, padded to the width of 16 with thirteen zeros.
             j.key(keys::Xcr0.name).hex_string(0x2E7, 16).key(keys::TileGrantable.name).boolean(false);
             j.key(keys::UserShadowStacks.name).boolean(true).end_object();
         },
         "{\"leaf\": 7, \"subleaf\": 1, \"eax\": 0, \"ebx\": 0, \"ecx\": 0, \"edx\": 0, "
         "\"xcr0\": \"0x00000000000002E7\", \"tile_grantable\": false, \"user_shadow_stacks\": true}"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh emitter and string, and EXPECT rather than ASSERT lets the later
        // cases run after a mismatch.
        EXPECT_EQ(written(c.emit, c.level), c.text);
    }
}

TEST(JsonEmitter, WritesNumbersAtTheEndsOfTheirRanges) {
    const std::string text = written([](JsonEmitter& j) {
        j.begin_array(JsonLayout::Inline).number(0u).number(UINT32_MAX).number(INT32_MIN).number(-1);
        // Widened before the addition: in 32 bits UINT32_MAX + 1 would wrap to 0.
        j.number(std::uint64_t{UINT32_MAX} + 1).number(std::uint64_t{10000000000}).number(UINT64_MAX);
        // Above 2^53, where a double no longer holds every integer: a detour through one would
        // lose the final 7.
        j.number(std::uint64_t{1000000000000000007});
        // The width is a minimum: 1 is padded to eight digits, while 0x123456789 keeps all nine.
        j.hex_string(0x207, 16).hex_string(0xFFFFFFFF00000000u, 16).hex_string(1, 8).hex_string(0x123456789, 8);
        j.end_array();
    });
    EXPECT_EQ(text, "[0, 4294967295, -2147483648, -1, 4294967296, 10000000000, 18446744073709551615, "
                    "1000000000000000007, \"0x0000000000000207\", \"0xFFFFFFFF00000000\", \"0x00000001\", "
                    "\"0x123456789\"]");
}

// Quotes and backslashes escaped, every byte outside printable ASCII as the
// code point of its value, so that the registers' bytes make valid JSON;
// also where the text is longer than a line block and a composed one
// crosses the flushes of its own.
TEST(JsonEmitter, EscapesEveryByteThatJsonDoesNotTakeAsItIs) {
    EXPECT_EQ(written([](JsonEmitter& j) { j.string("Xeon \"6\" \\ \x01\x1F\x7F\x80\xE9\xFF end"); }),
              "\"Xeon \\\"6\\\" \\\\ \\u0001\\u001F\\u007F\\u0080\\u00E9\\u00FF end\"");
    EXPECT_EQ(written([](JsonEmitter& j) { j.string(""); }), "\"\"");

    std::string raw;
    std::string escaped;
    for (int i = 0; i < 3000; ++i) {
        // This order of tests must match the one for `escaped` below: i = 77 divides by both 7 and
        // 11 and is a quote in both.
        raw += i % 7 == 0 ? '"' : i % 11 == 0 ? '\n' : static_cast<char>('a' + i % 26);
        escaped += i % 7 == 0 ? "\\\"" : i % 11 == 0 ? "\\u000A" : std::string(1, static_cast<char>('a' + i % 26));
    }
    EXPECT_EQ(written([&](JsonEmitter& j) { j.string(raw.c_str()); }), "\"" + escaped + "\"");
    EXPECT_EQ(written([&](JsonEmitter& j) {
                  // Fed a byte at a time, the composed text must come out as the whole string did,
                  // escaped once and with quotes only at its two ends.
                  j.string_of([&](LineBlock& out) {
                      for (char c : raw) out.character(c);
                  });
              }),
              "\"" + escaped + "\"");
}

// A container beyond the deepest the emitter holds is not opened, nor its
// close written: the brackets written stay balanced.
TEST(JsonEmitter, OpensNoContainerBeyondItsDepth) {
    std::string text = written([](JsonEmitter& j) {
        // Two more opens than fit; Inline keeps line breaks and indentation out, so the text is
        // brackets alone.
        for (int i = 0; i < JsonEmitter::MaxDepth + 2; ++i) j.begin_array(JsonLayout::Inline);
        EXPECT_EQ(j.depth(), JsonEmitter::MaxDepth);
        // As many closes as there were opens, the refused two included: two of them write nothing,
        // and the depth ends at 0, not below.
        for (int i = 0; i < JsonEmitter::MaxDepth + 2; ++i) j.end_array();
        EXPECT_EQ(j.depth(), 0);
    });
    EXPECT_EQ(text, std::string(JsonEmitter::MaxDepth, '[') + std::string(JsonEmitter::MaxDepth, ']'));
}

}  // namespace
