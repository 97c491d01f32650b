// The report's lines are composed in a block on the stack and reach standard
// output a block at a time: formatting a 28 KB report with a formatted print
// per item cost more than the program's whole CPUID scan.
#ifndef QUORIX_REPORT_LINE_BLOCK_H
#define QUORIX_REPORT_LINE_BLOCK_H

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quorix {

class LineBlock {
public:
    LineBlock() = default;
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;
    ~LineBlock() { flush(); }

    LineBlock& text(const char* s) { return bytes(s, std::strlen(s)); }
    LineBlock& character(char c) { return bytes(&c, 1); }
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
        if (used_ != 0) std::fwrite(block_, 1, used_, stdout);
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
    LineBlock& bytes(const char* s, std::size_t n) {
        if (n > sizeof block_ - used_) {
            flush();
            if (n > sizeof block_) {
                std::fwrite(s, 1, n, stdout);
                return *this;
            }
        }
        std::memcpy(block_ + used_, s, n);
        used_ += n;
        return *this;
    }

    char block_[1024];
    std::size_t used_ = 0;
};

}  // namespace quorix

#endif
