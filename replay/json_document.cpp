#include "json_document.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <rapidjson/error/en.h>

#include "dump_file.h"

namespace quorix::replay {

namespace {

// The document, and its terminating NUL, which RapidJSON's reader stops at.
char document[MaxJsonBytes + 1];

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void JsonBytes::start() {
    size_ = 0;
    dropped_ = 0;
    too_large_ = false;
    document[0] = '\0';
}

JsonBytes& start_json_bytes() {
    static JsonBytes bytes;
    bytes.start();
    return bytes;
}

bool JsonBytes::add(const char* data, std::size_t size) {
    if (too_large_) return false;
    const std::size_t room = MaxJsonBytes - size_;
    const std::size_t kept = size < room ? size : room;
    std::memcpy(document + size_, data, kept);
    size_ += kept;
    document[size_] = '\0';
    for (std::size_t i = kept; i < size; ++i) {
        if (!blank(data[i])) {
            too_large_ = true;
            return false;
        }
    }
    dropped_ += size - kept;
    return true;
}

char* JsonBytes::text() { return document; }

JsonText::JsonText(char* text, std::size_t size, JsonStart start)
    : begin_(text), end_(text + size), src_(text), dst_(text), line_begin_(text), line_(start.line), start_(start) {
    *end_ = '\0';
}

// The first byte of the line that holds the byte at offset. The bytes
// before the reading position are the document's, but inside the strings
// already read, which hold no line end of their own (JSON escapes it).
const char* JsonText::line_begin_of(std::size_t offset) const {
    const char* at = begin_ + offset;
    if (at >= line_begin_) return line_begin_;
    while (at > begin_ && at[-1] != '\n') --at;
    return at;
}

int JsonText::line_at(std::size_t offset) const {
    const char* at = begin_ + offset;
    int number = line_;
    for (const char* p = line_begin_; p > at; --p)
        if (p[-1] == '\n') --number;
    return number;
}

int JsonText::column_at(std::size_t offset) const {
    const char* first = line_begin_of(offset);
    const int on_line = static_cast<int>(begin_ + offset - first) + 1;
    return first == begin_ ? on_line + start_.column - 1 : on_line;
}

std::size_t JsonText::scalar_start() const {
    const char* p = src_;
    auto part = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
               c == '.';
    };
    while (p > begin_ && part(p[-1])) --p;
    return static_cast<std::size_t>(p - begin_);
}

namespace json_detail {

StackPool& stack_pool() {
    // The reader parses in place and recursively: strings and numbers are
    // never copied to its stack, so the pool stays empty; it exists because
    // the reader must be given one, and it is given no heap behind it.
    alignas(std::max_align_t) static char pool[256];
    static RefusingAllocator nothing_more;
    static StackPool stack(pool, sizeof pool, sizeof pool, &nothing_more);
    return stack;
}

ReadResult outcome(const JsonText& text, rapidjson::ParseErrorCode code, std::size_t offset, bool too_deep) {
    ReadResult result = {ReadStatus::Ok, 0};
    if (code == rapidjson::kParseErrorNone) {
        // A NUL ends the reader's document early: bytes after it are a
        // second value, as after any other end of the first one.
        if (text.at_end()) return result;
        code = rapidjson::kParseErrorDocumentRootNotSingular;
        offset = text.Tell();
    }
    if (code == rapidjson::kParseErrorTermination) {
        result.status = too_deep ? ReadStatus::JsonTooDeep : ReadStatus::JsonRefused;
        offset = text.Tell();
        if (too_deep) --offset;  // the brace or bracket just read
    } else {
        result.status = ReadStatus::InvalidJson;
        result.json_error = static_cast<int>(code);
    }
    offset = text.on_a_line(offset);
    result.line = text.line_at(offset);
    result.column = text.column_at(offset);
    return result;
}

std::size_t byte_order_mark(const char* bytes, std::size_t size) {
    if (size < Utf8ByteOrderMarkBytes) return 0;
    for (std::size_t i = 0; i < Utf8ByteOrderMarkBytes; ++i)
        if (static_cast<unsigned char>(bytes[i]) != Utf8ByteOrderMark[i]) return 0;
    return Utf8ByteOrderMarkBytes;
}

ReadResult read_file(const char* path, JsonBytes& bytes) {
    const bool standard_input = std::strcmp(path, StandardInputName) == 0;
    std::FILE* file = standard_input ? stdin : std::fopen(path, "rb");
    if (file == nullptr) return {ReadStatus::CannotOpen, 0, errno};
    ReadResult result = {ReadStatus::Ok, 0};
    static char piece[64 * 1024];
    for (;;) {
        errno = 0;
        const std::size_t size = std::fread(piece, 1, sizeof piece, file);
        if (size < sizeof piece && std::ferror(file) != 0) {
            result = {ReadStatus::CannotRead, 0, errno != 0 ? errno : EIO};
            break;
        }
        if (!bytes.add(piece, size)) {
            result = {ReadStatus::TooLarge, 0};
            break;
        }
        if (size < sizeof piece) break;
    }
    if (!standard_input) std::fclose(file);
    return result;
}

}  // namespace json_detail

void json_error_words(char* text, std::size_t size, int json_error) {
    std::snprintf(text, size, "%s", rapidjson::GetParseError_En(static_cast<rapidjson::ParseErrorCode>(json_error)));
    const std::size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '.') text[length - 1] = '\0';
}

}  // namespace quorix::replay
