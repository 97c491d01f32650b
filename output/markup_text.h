// Text inside XML or HTML: the markup characters as entities, anything
// outside printable ASCII as \xNN, as the other answers escape a
// recording's strings (which may hold any byte), so that the file stays
// well-formed UTF-8 whatever a dump or a file name holds.
#ifndef QUORIX_OUTPUT_MARKUP_TEXT_H
#define QUORIX_OUTPUT_MARKUP_TEXT_H

#include <cstddef>
#include <cstring>

#include "line_block.h"

namespace quorix {

inline void MarkupText(LineBlock& out, const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
        case '&': out.text("&amp;"); break;
        case '<': out.text("&lt;"); break;
        case '>': out.text("&gt;"); break;
        case '"': out.text("&quot;"); break;
        case '\'': out.text("&#39;"); break;
        default:
            if (byte < 0x20 || byte > 0x7E)
                out.text("\\x").hex(byte, 2);
            else
                out.character(static_cast<char>(byte));
        }
    }
}
inline void MarkupText(LineBlock& out, const char* text) { MarkupText(out, text, std::strlen(text)); }

}  // namespace quorix

#endif
