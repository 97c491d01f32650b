// A JSON document read whole and parsed in place by RapidJSON's SAX reader,
// with the line and column of what it refuses. The dump reader reads
// quorix --json so (json_recording.h), and a program reads any JSON of its
// own the same way: read_json_document hands the caller's SAX handler the
// document of a file or of standard input.
//
// No heap: the bytes lie in one static buffer of MaxJsonBytes, and the
// parse is in place (strings are decoded where they lie), so that the
// parser's own stack, over a fixed pool, stays empty; nesting deeper than
// MaxJsonDepth is refused before it can exhaust the thread's stack. One
// document is read at a time: the buffer is the process's.
#ifndef QUORIX_REPLAY_JSON_DOCUMENT_H
#define QUORIX_REPLAY_JSON_DOCUMENT_H

#include <cstddef>
#include <cstdint>

#include <rapidjson/reader.h>

#include "dump_reader.h"

namespace quorix::replay {

// The longest document read, its trailing blanks not counted: as far as the
// first processor of a dump may go. quorix --json of one processor takes
// about 11 KB, --topology --json of a 384-processor machine 480 KB indented
// by four.
constexpr std::size_t MaxJsonBytes = MaxDumpBytes;
// Objects and arrays within each other: quorix --topology --json goes four
// deep.
constexpr int MaxJsonDepth = 32;
// The UTF-8 byte order mark that a few Windows writers put before a text.
inline constexpr unsigned char Utf8ByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::size_t Utf8ByteOrderMarkBytes = sizeof Utf8ByteOrderMark;

// The bytes of a document as they arrive, in the static buffer. A blank
// (space, tab, CR, LF) past MaxJsonBytes is dropped, so that a document
// followed by any number of blank lines still fits; any other byte there
// makes the document too large.
class JsonBytes {
public:
    JsonBytes() = default;
    JsonBytes(const JsonBytes&) = delete;
    JsonBytes& operator=(const JsonBytes&) = delete;
    // Starts a document, emptying the buffer of the last one.
    void start();
    // False once a byte other than a blank lies past MaxJsonBytes.
    bool add(const char* data, std::size_t size);
    bool too_large() const { return too_large_; }
    std::size_t dropped() const { return dropped_; }  // blanks past the limit
    static char* text();
    std::size_t size() const { return size_; }

private:
    std::size_t size_ = 0;
    std::size_t dropped_ = 0;
    bool too_large_ = false;
};

// The process's one buffer, started anew.
JsonBytes& start_json_bytes();

// Where a document starts in its file: the line and column of its first
// byte, both from 1. A document that follows blank lines starts beyond 1.
struct JsonStart {
    int line = 1;
    int column = 1;
};

// RapidJSON's in-place stream over the document's bytes, NUL-terminated,
// keeping the line of the next byte to read.
class JsonText {
public:
    using Ch = char;
    JsonText(char* text, std::size_t size, JsonStart start = {});

    Ch Peek() const { return *src_; }
    Ch Take() {
        const Ch c = *src_++;
        if (c == '\n') {
            ++line_;
            line_begin_ = src_;
        }
        return c;
    }
    std::size_t Tell() const { return static_cast<std::size_t>(src_ - begin_); }
    Ch* PutBegin() { return dst_ = src_; }
    void Put(Ch c) { *dst_++ = c; }
    std::size_t PutEnd(const Ch* begin) const { return static_cast<std::size_t>(dst_ - begin); }
    void Flush() {}

    // The line and column of the next byte to read: of a value that a
    // handler has just been given, its line.
    int line() const { return line_; }
    int column() const { return column_at(Tell()); }
    // The end of the bytes where they end in a line end is the end of
    // their last line, not a line after it.
    std::size_t on_a_line(std::size_t offset) const {
        return offset > 0 && begin_ + offset == end_ && end_[-1] == '\n' ? offset - 1 : offset;
    }
    // The line and column of a byte already read, at most the line before.
    int line_at(std::size_t offset) const;
    int column_at(std::size_t offset) const;
    // Where a value that a handler has just been given begins: a string
    // (or key) by its characters, decoded in place; a number, true, false
    // or null by the bytes just read.
    std::size_t string_start(const Ch* characters) const {
        return static_cast<std::size_t>(characters - begin_) - 1;  // its opening quote
    }
    std::size_t scalar_start() const;
    // Whether every byte has been read: a NUL inside the bytes ends the
    // parser's reading early.
    bool at_end() const { return src_ == end_; }

private:
    const char* line_begin_of(std::size_t offset) const;

    char* begin_;
    char* end_;
    char* src_;
    char* dst_;
    const char* line_begin_;
    int line_;
    JsonStart start_;
};

namespace json_detail {

// The pool that RapidJSON's reader keeps its stack in: a static array, and
// nothing beyond it.
struct RefusingAllocator {
    static const bool kNeedFree = false;
    static void* Malloc(std::size_t) { return nullptr; }
    static void* Realloc(void*, std::size_t, std::size_t) { return nullptr; }
    static void Free(void*) {}
};
using StackPool = rapidjson::MemoryPoolAllocator<RefusingAllocator>;
StackPool& stack_pool();

// The caller's handler, refusing nesting beyond MaxJsonDepth.
template <typename Handler>
struct DepthLimit {
    using Ch = char;
    Handler& inner;
    int depth = 0;
    bool too_deep = false;

    bool enter() {
        too_deep = ++depth > MaxJsonDepth;
        return !too_deep;
    }
    bool Null() { return inner.Null(); }
    bool Bool(bool b) { return inner.Bool(b); }
    bool Int(int i) { return inner.Int(i); }
    bool Uint(unsigned u) { return inner.Uint(u); }
    bool Int64(std::int64_t i) { return inner.Int64(i); }
    bool Uint64(std::uint64_t u) { return inner.Uint64(u); }
    bool Double(double d) { return inner.Double(d); }
    bool RawNumber(const Ch* s, rapidjson::SizeType n, bool copy) { return inner.RawNumber(s, n, copy); }
    bool String(const Ch* s, rapidjson::SizeType n, bool copy) { return inner.String(s, n, copy); }
    bool Key(const Ch* s, rapidjson::SizeType n, bool copy) { return inner.Key(s, n, copy); }
    bool StartObject() { return enter() && inner.StartObject(); }
    bool EndObject(rapidjson::SizeType n) {
        --depth;
        return inner.EndObject(n);
    }
    bool StartArray() { return enter() && inner.StartArray(); }
    bool EndArray(rapidjson::SizeType n) {
        --depth;
        return inner.EndArray(n);
    }
};

// The result of a parse: Ok, InvalidJson with RapidJSON's error code,
// JsonTooDeep, or JsonRefused where the handler returned false; with the
// line and column of the byte at fault.
ReadResult outcome(const JsonText& text, rapidjson::ParseErrorCode code, std::size_t offset, bool too_deep);

// The bytes of a UTF-8 byte order mark that the bytes begin with, or 0.
std::size_t byte_order_mark(const char* bytes, std::size_t size);

// Reads the whole file, or standard input for "-", into bytes; Ok,
// CannotOpen, CannotRead (with errno) or TooLarge.
ReadResult read_file(const char* path, JsonBytes& bytes);

}  // namespace json_detail

// Runs the SAX handler (RapidJSON's Handler concept) over the document,
// which is decoded in place. Returns Ok where it is one valid JSON value,
// blanks around it, and the handler took every event; else InvalidJson
// (json_error: RapidJSON's code, json_error_text its words), JsonTooDeep,
// or JsonRefused where the handler returned false, the line and column of
// the byte at fault in each (for JsonRefused where the parser stood: just
// past the value that the handler refused).
template <typename Handler>
ReadResult parse_json(JsonText& text, Handler& handler) {
    json_detail::DepthLimit<Handler> limited{handler};
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, json_detail::StackPool> reader(
        &json_detail::stack_pool(), 0);
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag>(text, limited);
    return json_detail::outcome(text, parsed.Code(), parsed.Offset(), limited.too_deep);
}

// Reads the file at path, or standard input for "-", once, whole (at most
// MaxJsonBytes beside blanks) and closed after, and returns parse(text) of
// the bytes after a UTF-8 byte order mark, if any:
// the caller's parse_json with a handler of its own, which may read the
// line of each value from text. CannotOpen, CannotRead and TooLarge as the
// dump readers give them.
template <typename Parse>
ReadResult read_json_document(const char* path, Parse&& parse) {
    JsonBytes& bytes = start_json_bytes();
    const ReadResult read = json_detail::read_file(path, bytes);
    if (read.status != ReadStatus::Ok) return read;
    const std::size_t mark = json_detail::byte_order_mark(JsonBytes::text(), bytes.size());
    JsonText text(JsonBytes::text() + mark, bytes.size() - mark);  // the mark takes no column
    return parse(text);
}

// RapidJSON's words for its error code, without the final stop: "Missing a
// comma or '}' after an object member".
void json_error_words(char* text, std::size_t size, int json_error);

}  // namespace quorix::replay

#endif
