// JSON composed in a line block, in the layout that quorix --json prints: a
// container's members each on a line of their own, indented two blanks a
// level, or all on one line. The commas, the quotes, the escapes and the
// indentation are written here alone, so that a writer says only which
// members there are and what they hold.
#ifndef QUORIX_OUTPUT_JSON_EMITTER_H
#define QUORIX_OUTPUT_JSON_EMITTER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "line_block.h"

namespace quorix {

// How a container lays out its members.
enum class JsonLayout : std::uint8_t {
    // "{\n  \"a\": 1,\n  \"b\": 2\n}" at level 0, a member a line (and "{}"
    // when there is none); a member may also stay on the line before it
    // (key_on_line).
    Lines,
    // {"a": 1, "b": 2}: on the line it starts on, whatever it holds.
    Inline,
};

class JsonEmitter {
public:
    // The containers open at once, at most: quorix --topology --json opens
    // five (a cache's processors).
    static constexpr int MaxDepth = 8;

    // `level`: the indentation level of the first value written, 0 for a
    // document and 1 for the value of a member of its object.
    explicit JsonEmitter(LineBlock& out, int level = 0) : out_(out), level_(level) {}
    JsonEmitter(const JsonEmitter&) = delete;
    JsonEmitter& operator=(const JsonEmitter&) = delete;

    JsonEmitter& begin_object(JsonLayout layout = JsonLayout::Lines) { return open('{', layout); }
    JsonEmitter& end_object() { return close('}'); }
    JsonEmitter& begin_array(JsonLayout layout = JsonLayout::Lines) { return open('[', layout); }
    JsonEmitter& end_array() { return close(']'); }

    // A member's name, which the next value belongs to: a name of ours, a
    // C identifier or a set's name, written as it is.
    JsonEmitter& key(const char* name) {
        next_member(false);
        out_.character('"').text(name);
        return end_key();
    }
    // The same on the line of the member before, in a container of lines
    // too: members that read together ("packages", "dies", "cores").
    JsonEmitter& key_on_line(const char* name) {
        next_member(true);
        out_.character('"').text(name);
        return end_key();
    }
    // A name that compose(LineBlock&) writes ("gcc12.3").
    template <class Compose>
    JsonEmitter& key_of(Compose compose) {
        next_member(false);
        out_.character('"');
        compose(out_);
        return end_key();
    }

    // A string of any bytes, valid JSON whatever they are: the quote and the
    // backslash escaped, and every byte outside printable ASCII as \u00XX,
    // the code point of the same value.
    JsonEmitter& string(const char* text) {
        value();
        out_.character('"');
        escape(text, std::strlen(text));
        out_.character('"');
        return *this;
    }
    // The string, or null where there is none.
    JsonEmitter& string_or_null(const char* text) { return text != nullptr ? string(text) : null(); }
    // The string that compose(LineBlock&) writes, escaped as string() does:
    // the reasons that the summary words the same.
    template <class Compose>
    JsonEmitter& string_of(Compose compose) {
        value();
        out_.character('"');
        {
            LineBlock text(Sink{escape_into, this, LineBlock::LeastBlock});
            compose(text);
        }
        out_.character('"');
        return *this;
    }

    JsonEmitter& number(std::uint32_t v) {
        value();
        out_.decimal(v);
        return *this;
    }
    JsonEmitter& number(std::int32_t v) {
        value();
        out_.signed_decimal(v);
        return *this;
    }
    JsonEmitter& number(std::uint64_t v) {
        value();
        out_.decimal64(v);
        return *this;
    }
    // A truth is boolean(); a character is no number.
    JsonEmitter& number(bool) = delete;
    JsonEmitter& number(char) = delete;

    JsonEmitter& boolean(bool v) {
        value();
        out_.text(v ? "true" : "false");
        return *this;
    }
    JsonEmitter& null() {
        value();
        out_.text("null");
        return *this;
    }
    // "0x0000000000000207": a mask as a string, at least `digits` upper-case
    // hexadecimal digits; bits above 53 are beyond the integers that every
    // JSON reader keeps exactly.
    JsonEmitter& hex_string(std::uint64_t v, int digits) {
        value();
        out_.character('"').prefixed_hex(v, digits).character('"');
        return *this;
    }

    // How many containers are open.
    int depth() const { return depth_; }

private:
    struct Frame {
        JsonLayout layout;
        int members;
    };

    // Before a member of the innermost container: nothing before the first
    // of an inline one, else ", "; in one of lines a line break and the
    // indentation, after a comma from the second on, unless on_line.
    void next_member(bool on_line) {
        if (depth_ == 0) return;
        Frame& frame = frames_[depth_ - 1];
        const bool first = frame.members++ == 0;
        if (frame.layout == JsonLayout::Inline || (on_line && !first)) {
            if (!first) out_.text(", ");
            return;
        }
        if (!first) out_.character(',');
        line_break(level_ + depth_);
    }
    JsonEmitter& end_key() {
        out_.text("\": ");
        after_key_ = true;
        return *this;
    }
    // Before a value: in an array, the separation of its elements; in an
    // object, the key wrote it.
    void value() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        next_member(false);
    }
    void line_break(int level) {
        char* p = out_.reserve(1 + 2 * static_cast<std::size_t>(level));
        *p++ = '\n';
        for (int i = 0; i < level; ++i) p = digits::literal(p, "  ");
        out_.commit(p);
    }
    // A container inside one on a line is on that line too. One deeper than
    // MaxDepth is not opened, nor closed: no writer nests so deep.
    JsonEmitter& open(char bracket, JsonLayout layout) {
        if (depth_ == MaxDepth) {
            ++unopened_;
            return *this;
        }
        value();
        out_.character(bracket);
        const bool on_line = depth_ > 0 && frames_[depth_ - 1].layout == JsonLayout::Inline;
        frames_[depth_++] = Frame{on_line ? JsonLayout::Inline : layout, 0};
        return *this;
    }
    JsonEmitter& close(char bracket) {
        if (unopened_ > 0) {
            --unopened_;
            return *this;
        }
        if (depth_ == 0) return *this;
        const Frame& frame = frames_[--depth_];
        if (frame.layout == JsonLayout::Lines && frame.members != 0) line_break(level_ + depth_);
        out_.character(bracket);
        return *this;
    }

    void escape(const char* s, std::size_t n) {
        std::size_t plain = 0;  // the start of the bytes not yet written
        for (std::size_t i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(s[i]);
            if (byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\') continue;
            out_.bytes(s + plain, i - plain);
            plain = i + 1;
            if (byte == '"' || byte == '\\')
                out_.character('\\').character(static_cast<char>(byte));
            else
                out_.text("\\u00").hex(byte, 2);
        }
        out_.bytes(s + plain, n - plain);
    }
    static void escape_into(void* emitter, const char* bytes, std::size_t size) {
        static_cast<JsonEmitter*>(emitter)->escape(bytes, size);
    }

    LineBlock& out_;
    int level_;
    int depth_ = 0;
    int unopened_ = 0;
    bool after_key_ = false;
    Frame frames_[MaxDepth] = {};
};

}  // namespace quorix

#endif
