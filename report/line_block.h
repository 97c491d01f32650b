// The report's lines are composed in a block on the stack and reach their
// sink a block at a time: formatting a 28 KB report with a formatted print
// per item cost more than the program's whole CPUID scan.
#ifndef QUORIX_REPORT_LINE_BLOCK_H
#define QUORIX_REPORT_LINE_BLOCK_H

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quorix {

// Where composed text goes: standard output for the programs, memory for the
// tests and the fuzz targets.
struct Sink {
    void (*write)(void* context, const char* bytes, std::size_t size);
    void* context;
};

inline void write_to_stdout(void*, const char* bytes, std::size_t size) {
    std::fwrite(bytes, 1, size, stdout);
}
constexpr Sink StdoutSink{write_to_stdout, nullptr};

class LineBlock {
public:
    explicit LineBlock(Sink sink = StdoutSink) : sink_(sink) {}
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;
    ~LineBlock() { flush(); }

    LineBlock& text(const char* s) { return bytes(s, std::strlen(s)); }
    LineBlock& bytes(const char* s, std::size_t n) {
        if (n > sizeof block_ - used_) {
            flush();
            if (n > sizeof block_) {
                sink_.write(sink_.context, s, n);
                return *this;
            }
        }
        std::memcpy(block_ + used_, s, n);
        used_ += n;
        return *this;
    }
    LineBlock& character(char c) { return bytes(&c, 1); }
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
    // printf's %X, %.8X and %.2X.
    LineBlock& hex(std::uint32_t v, int digits = 1) { return number(v, 16, digits, '0'); }
    // printf's %u, and %2u with its blank padding.
    LineBlock& decimal(std::uint32_t v, int width = 1) { return number(v, 10, width, ' '); }
    // printf's %d.
    LineBlock& signed_decimal(std::int32_t v) {
        if (v < 0) character('-');
        return decimal(v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v));
    }

    void flush() {
        if (used_ != 0) sink_.write(sink_.context, block_, used_);
        used_ = 0;
    }

private:
    LineBlock& number(std::uint32_t v, std::uint32_t base, int width, char pad) {
        char digits[32];
        char* first = digits + sizeof digits;
        do {
            *--first = "0123456789ABCDEF"[v % base];
            v /= base;
        } while (v != 0);
        while (digits + sizeof digits - first < width) *--first = pad;
        return bytes(first, static_cast<std::size_t>(digits + sizeof digits - first));
    }
    Sink sink_;
    char block_[1024];
    std::size_t used_ = 0;
};

}  // namespace quorix

#endif
