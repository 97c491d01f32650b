// The report's lines are composed in a block on the stack and reach their
// sink a block at a time: formatting a 28 KB report with a formatted print
// per item cost more than the program's whole CPUID scan. A line whose
// longest form is known reserves its room once and is written through a
// plain pointer, digits included.
#ifndef QUORIX_OUTPUT_LINE_BLOCK_H
#define QUORIX_OUTPUT_LINE_BLOCK_H

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quorix {

// The most a line block holds: about a page, so that a sink that writes
// straight to the system makes few writes.
constexpr std::size_t LineBlockCapacity = 4000;

// Where composed text goes: standard output for the programs, memory for the
// tests and the fuzz targets, and how much it takes at a time. Its write
// must not throw: the report is built without exceptions.
struct Sink {
    void (*write)(void* context, const char* bytes, std::size_t size);
    void* context;
    std::size_t block = LineBlockCapacity;
};

inline void write_to_stdout(void*, const char* bytes, std::size_t size) {
    std::fwrite(bytes, 1, size, stdout);
}
// stdio copies a piece smaller than its buffer (4 KiB for a file, a pipe or
// a device) into it, and hands a larger one straight to the system; small
// pieces leave the end of the output in its buffer, so that where writing
// fails, the last flush fails again and tells why (finish_output).
constexpr Sink StdoutSink{write_to_stdout, nullptr, 1024};

namespace digits {

// "00" to "FF" and "00" to "99": two digits a lookup.
struct Pairs {
    char hex[512];
    char decimal[200];
};
constexpr Pairs make_pairs() {
    Pairs p{};
    constexpr char Hex[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
        p.hex[2 * i] = Hex[i >> 4];
        p.hex[2 * i + 1] = Hex[i & 0xF];
    }
    for (int i = 0; i < 100; ++i) {
        p.decimal[2 * i] = static_cast<char>('0' + i / 10);
        p.decimal[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return p;
}
inline constexpr Pairs Table = make_pairs();

// Each writes at p and returns the end of what it wrote; the caller has
// reserved the room (at most 10 bytes, or the width when that is more).

// printf's %.*X with at least `least` digits (1 to 8): the digits the value
// has, or more with leading zeros.
inline char* hex(char* p, std::uint32_t v, int least = 1) {
    int n = 1;
    while (n < 8 && (v >> (4 * n)) != 0) ++n;
    if (n < least) n = least;
    char* end = p + n;
    char* q = end;
    for (; n >= 2; n -= 2, v >>= 8) {
        q -= 2;
        std::memcpy(q, Table.hex + 2 * (v & 0xFFu), 2);
    }
    if (n == 1) *--q = Table.hex[2 * (v & 0xFu) + 1];
    return end;
}

// printf's %*u: the decimal digits, blanks before them up to `width`.
inline char* decimal(char* p, std::uint32_t v, int width = 1) {
    int n = 1;
    for (std::uint32_t rest = v; rest >= 10; rest /= 10) ++n;
    for (; width > n; --width) *p++ = ' ';
    char* end = p + n;
    char* q = end;
    for (; v >= 100; v /= 100) {
        q -= 2;
        std::memcpy(q, Table.decimal + 2 * (v % 100), 2);
    }
    if (v >= 10) {
        q -= 2;
        std::memcpy(q, Table.decimal + 2 * v, 2);
    } else {
        *--q = static_cast<char>('0' + v);
    }
    return end;
}

// printf's %llu: a value of 32 bits as decimal() writes it; a larger one
// in groups of nine digits from the right until what is left has 32 bits,
// so that a 32-bit build divides by 10^9 twice at most instead of once a
// digit; each group with its zeros.
inline char* decimal64(char* p, std::uint64_t v) {
    std::uint32_t groups[2];
    int count = 0;
    for (; v > 0xFFFFFFFFu; v /= 1000000000u) groups[count++] = static_cast<std::uint32_t>(v % 1000000000u);
    p = decimal(p, static_cast<std::uint32_t>(v));
    while (count > 0) {
        std::uint32_t group = groups[--count];
        for (int i = 8; i >= 0; --i, group /= 10) p[i] = static_cast<char>('0' + group % 10);
        p += 9;
    }
    return p;
}

// printf's %.*llX with at least `least` digits (1 to 16).
inline char* hex64(char* p, std::uint64_t v, int least = 1) {
    const auto high = static_cast<std::uint32_t>(v >> 32);
    if (high == 0 && least <= 8) return hex(p, static_cast<std::uint32_t>(v), least);
    p = hex(p, high, least > 8 ? least - 8 : 1);
    return hex(p, static_cast<std::uint32_t>(v), 8);
}

// printf's %d.
inline char* signed_decimal(char* p, std::int32_t v) {
    if (v < 0) *p++ = '-';
    return decimal(p, v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v));
}

// The bytes of a text whose length is known, in pieces of fixed size (the
// last piece overlapping the one before): the texts are short, and a copy of
// unknown size would be a call or a string instruction whose start-up costs
// more than the copy.
inline char* copy(char* p, const char* s, std::size_t n) {
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(p + i, s + i, 16);
        std::memcpy(p + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(p, s, 8);
        std::memcpy(p + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(p, s, 4);
        std::memcpy(p + n - 4, s + n - 4, 4);
    } else if (n != 0) {
        p[0] = s[0];
        p[n / 2] = s[n / 2];
        p[n - 1] = s[n - 1];
    }
    return p + n;
}

// The bytes of a literal.
template <std::size_t N>
char* literal(char* p, const char (&s)[N]) {
    std::memcpy(p, s, N - 1);
    return p + (N - 1);
}

}  // namespace digits

class LineBlock {
public:
    // The room a number takes at most: ten decimal digits and a sign.
    static constexpr std::size_t NumberRoom = 11;

    // The least block a sink gets, whatever it asks for.
    static constexpr std::size_t LeastBlock = 1024;

    explicit LineBlock(const Sink& sink = StdoutSink) : sink_(sink), block_size_(block_of(sink)) {}
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;
    ~LineBlock() { flush(); }

    LineBlock& text(const char* s) { return bytes(s, std::strlen(s)); }
    LineBlock& bytes(const char* s, std::size_t n) {
        if (n > block_size_ - used_) {
            flush();
            if (n > block_size_) {
                sink_.write(sink_.context, s, n);
                return *this;
            }
        }
        std::memcpy(block_ + used_, s, n);
        used_ += n;
        return *this;
    }
    LineBlock& character(char c) {
        *reserve(1) = c;
        ++used_;
        return *this;
    }
    // printf's %X, %.8X and %.2X (at most 8 digits).
    LineBlock& hex(std::uint32_t v, int digits = 1) {
        return commit(digits::hex(reserve(NumberRoom), v, digits));
    }
    // "0x" and at least `least` upper-case digits (1 to 16): the form of
    // printf's 0x%.8X that the writers print a register or a mask in.
    LineBlock& prefixed_hex(std::uint64_t v, int least = 1) {
        char* p = digits::literal(reserve(2 + 2 * NumberRoom), "0x");
        return commit(digits::hex64(p, v, least));
    }
    // printf's %u, and %2u with its blank padding (a width up to LeastBlock).
    LineBlock& decimal(std::uint32_t v, int width = 1) {
        const std::size_t room = width > 10 ? static_cast<std::size_t>(width) : 10;
        return commit(digits::decimal(reserve(room), v, width));
    }
    // A text that a file may have put in the registers: every byte outside
    // printable ASCII (0x20 to 0x7E) as \xHH, two upper-case hexadecimal
    // digits, and the backslash as \\, so that no such text sends a
    // terminal sequence or splits a line and each reads back unambiguously.
    // A printable text without a backslash is written unchanged.
    LineBlock& escaped(const char* s) {
        for (; *s != '\0'; ++s) {
            const auto byte = static_cast<unsigned char>(*s);
            if (byte == '\\')
                text("\\\\");
            else if (byte < 0x20 || byte > 0x7E)
                text("\\x").hex(byte, 2);
            else
                character(*s);
        }
        return *this;
    }
    // printf's %llu.
    LineBlock& decimal64(std::uint64_t v) { return commit(digits::decimal64(reserve(2 * NumberRoom), v)); }
    // printf's %d.
    LineBlock& signed_decimal(std::int32_t v) {
        return commit(digits::signed_decimal(reserve(NumberRoom), v));
    }

    // Room for n more bytes (n at most LeastBlock), written through the
    // pointer returned and then handed back to commit().
    char* reserve(std::size_t n) {
        if (n > block_size_ - used_) flush();
        return block_ + used_;
    }
    LineBlock& commit(const char* end) {
        used_ = static_cast<std::size_t>(end - block_);
        return *this;
    }

    void flush() {
        if (used_ != 0) sink_.write(sink_.context, block_, used_);
        used_ = 0;
    }

private:
    static constexpr std::size_t block_of(const Sink& sink) {
        return sink.block < LeastBlock          ? LeastBlock
               : sink.block > LineBlockCapacity ? LineBlockCapacity
                                                : sink.block;
    }

    Sink sink_;
    std::size_t block_size_;  // what the sink takes at a time
    char block_[LineBlockCapacity];
    std::size_t used_ = 0;
};

}  // namespace quorix

#endif
