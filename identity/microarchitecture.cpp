/*
 * Turns a Microarchitecture into display text. Both public functions wrap the caller's buffer in a
 * TextOut, pass it through the shared helpers and return its count, so a result of size or more
 * means the text was cut.
 */
#include "microarchitecture.h"

namespace quorix {

namespace {

// Appends to a bounded buffer, counting what does not fit.
class TextOut {
public:
    TextOut(char* out, std::size_t size) : out_(out), size_(size) { terminate(); }
    // s must not be null, so callers test the optional fields first.
    void put(const char* s) {
        while (*s != '\0') put_char(*s++);
    }
    // Digits come out lowest first and are put in reverse: 0x1A stores 'A', '1'. The do-while
    // gives zero its one digit, and 32 bits need at most eight.
    void put_hex(std::uint32_t value) {
        put("0x");
        char digits[8];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (n > 0) put_char(digits[--n]);
    }
    std::size_t length() const { return length_; }

private:
    void put_char(char c) {
        // Keeps the last byte for the NUL: with size 4, "Zen 2" leaves "Zen" and length 5.
        if (out_ != nullptr && length_ + 1 < size_) out_[length_] = c;
        ++length_;
        terminate();
    }
    // A null buffer or size 0 writes nothing, so such a call only measures.
    void terminate() {
        if (out_ != nullptr && size_ != 0) out_[length_ < size_ ? length_ : size_ - 1] = '\0';
    }
    char* out_;
    std::size_t size_;
    std::size_t length_ = 0;
};

void put_unknown(TextOut& text, const Microarchitecture& m) {
    text.put("unknown (family ");
    text.put_hex(m.family);
    text.put(", model ");
    text.put_hex(m.model);
    if (m.dispute != nullptr) {
        text.put("; ");
        text.put(m.dispute);
    }
    text.put(")");
}

void put_cores(TextOut& text, const Microarchitecture& m) {
    text.put(m.core);
    if (m.efficiency_core != nullptr) {
        text.put(" + ");
        text.put(m.efficiency_core);
    }
}

}  // namespace

std::size_t core_text(const Microarchitecture& m, char* out, std::size_t size) {
    TextOut text(out, size);
    if (m.known)
        put_cores(text, m);
    else
        put_unknown(text, m);
    return text.length();
}

std::size_t microarchitecture_text(const Microarchitecture& m, char* out, std::size_t size) {
    TextOut text(out, size);
    if (!m.known) {
        put_unknown(text, m);
        return text.length();
    }
    put_cores(text, m);
    text.put(" (");
    text.put(m.product_line);
    text.put(")");
    return text.length();
}

}  // namespace quorix
