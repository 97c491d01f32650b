/*
 * Checks JSON by recursive descent over a bounded buffer, building no values. A cursor moves
 * forward only, and each grammar method returns whether its piece matched. A failed method may
 * leave the cursor midway, which is harmless because the failure passes straight up to valid_json
 * and nothing backtracks.
 */
#include "json_check.h"

namespace fuzz {

namespace {

class Parser {
public:
    Parser(const char* text, std::size_t size) : p_(text), end_(text + size) {}

    bool document() {
        if (!value(0)) return false;
        blanks();
        // Text left after the value fails here, which is also how 01 is refused: number() stops
        // after the 0 and the 1 remains.
        return p_ == end_;
    }

private:
    // Far deeper than anything the writer nests.
    static constexpr int MaxDepth = 64;

    // Testing the end first lets the text go without a terminating null.
    bool at(char c) const { return p_ != end_ && *p_ == c; }
    bool take(char c) {
        if (!at(c)) return false;
        ++p_;
        return true;
    }
    bool take(const char* word) {
        for (; *word != '\0'; ++word)
            if (!take(*word)) return false;
        return true;
    }
    void blanks() {
        while (at(' ') || at('\t') || at('\n') || at('\r')) ++p_;
    }
    bool digits() {
        const char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ != start;
    }
    static bool hex_digit(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool number() {
        // The sign is optional, so the result is ignored.
        take('-');
        if (!take('0') && !digits()) return false;
        if (take('.') && !digits()) return false;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        return true;
    }

    // Bytes above 0x7F must form UTF-8; the writer escapes them all, so any
    // such byte is taken as an error.
    bool string() {
        if (!take('"')) return false;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_++);
            if (c == '"') return true;
            // Raw control characters must be escaped in JSON, so a line break inside a string
            // fails.
            if (c < 0x20 || c > 0x7F) return false;
            if (c != '\\') continue;
            if (p_ == end_) return false;
            const char e = *p_++;
            if (e == 'u') {
                // Only the four digits are checked; surrogates need not come in pairs.
                for (int i = 0; i < 4; ++i)
                    if (p_ == end_ || !hex_digit(*p_++)) return false;
            } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' &&
                       e != 'r' && e != 't') {
                return false;
            }
        }
        return false;
    }

    // The parser descends once per nesting level, at most MaxDepth deep.
    // NOLINTNEXTLINE(misc-no-recursion)
    bool value(int depth) {
        // Bounds the stack use: the outermost value has depth 0, so 64 nested arrays pass around
        // an innermost value at depth 64, and one more level fails.
        if (depth > MaxDepth) return false;
        blanks();
        if (at('{')) return object(depth);
        if (at('[')) return array(depth);
        if (at('"')) return string();
        if (at('t')) return take("true");
        if (at('f')) return take("false");
        if (at('n')) return take("null");
        // Anything else lands here, including the end of the text, and fails for want of a digit.
        return number();
    }

    // NOLINTNEXTLINE(misc-no-recursion): bounded by MaxDepth
    bool object(int depth) {
        take('{');
        blanks();
        if (take('}')) return true;
        // A comma always demands another member, so a trailing comma fails at string(). Repeated
        // names are accepted.
        do {
            blanks();
            if (!string()) return false;
            blanks();
            if (!take(':') || !value(depth + 1)) return false;
            blanks();
        } while (take(','));
        return take('}');
    }

    // NOLINTNEXTLINE(misc-no-recursion): bounded by MaxDepth
    bool array(int depth) {
        take('[');
        blanks();
        if (take(']')) return true;
        do {
            if (!value(depth + 1)) return false;
            blanks();
        } while (take(','));
        return take(']');
    }

    const char* p_;
    const char* end_;
};

}  // namespace

bool valid_json(const char* text, std::size_t size) { return Parser(text, size).document(); }

}  // namespace fuzz
