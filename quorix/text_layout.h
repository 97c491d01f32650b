// The layout of the quorix program's human answers: a label padded to the
// indent, words wrapped at the line width, and text composed in memory first
// so that a line knows its length before it takes it.
#ifndef QUORIX_QUORIX_TEXT_LAYOUT_H
#define QUORIX_QUORIX_TEXT_LAYOUT_H

#include <cstddef>
#include <cstring>

#include "line_block.h"

namespace quorix::text_layout {

constexpr const char* Indent = "           ";
constexpr std::size_t IndentWidth = 11;
// The lines of words are wrapped to this width, each further line indented.
constexpr std::size_t LineWidth = 80;

inline void Label(LineBlock& out, const char* label) {
    out.text(label).character(':');
    for (std::size_t n = std::strlen(label) + 1; n < IndentWidth; ++n) out.character(' ');
}

// Words after a label, wrapped at LineWidth; a further line begins with
// `indent` blanks.
class Words {
public:
    explicit Words(LineBlock& out, std::size_t indent = IndentWidth) : out_(out), indent_(indent) {}
    void word(const char* text, std::size_t size) {
        if (column_ > IndentWidth) {
            if (column_ + 1 + size > LineWidth) {
                out_.character('\n');
                for (std::size_t n = 0; n < indent_; ++n) out_.character(' ');
                column_ = indent_;
            } else {
                out_.character(' ');
                ++column_;
            }
        }
        out_.bytes(text, size);
        column_ += size;
    }
    void word(const char* text) { word(text, std::strlen(text)); }
    // Each word of a text, split at its blanks.
    void words(const char* text, std::size_t size) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= size; ++i) {
            if (i < size && text[i] != ' ') continue;
            if (i > start) word(text + start, i - start);
            start = i + 1;
        }
    }
    bool empty() const { return column_ == IndentWidth; }

private:
    LineBlock& out_;
    std::size_t indent_;
    std::size_t column_ = IndentWidth;
};

// Text composed in memory; what does not fit is cut, and `cut` says so.
struct Phrase {
    char text[192];
    std::size_t size = 0;
    bool cut = false;

    static void append(void* context, const char* bytes, std::size_t n) {
        auto& phrase = *static_cast<Phrase*>(context);
        if (n > sizeof phrase.text - phrase.size) {
            n = sizeof phrase.text - phrase.size;
            phrase.cut = true;
        }
        std::memcpy(phrase.text + phrase.size, bytes, n);
        phrase.size += n;
    }
};

template <class Compose>
Phrase composed(Compose compose) {
    Phrase phrase;
    {
        LineBlock out(Sink{Phrase::append, &phrase});
        compose(out);
    }
    return phrase;
}

}  // namespace quorix::text_layout

#endif
