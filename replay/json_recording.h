// The reader of quorix --json (and --topology --json) as a JSON document:
// RapidJSON's SAX events of json_document.h turned into one processor's
// recording. Any spacing, any member order, a document of one line;
// members it does not know, at any depth, are skipped.
//
// What it takes, by the names of json_keys.h: the top-level "xcr0" (a
// string of "0x" and sixteen hexadecimal digits), "tile_grantable" and
// "user_shadow_stacks" (true or false), and "records", an array of objects
// each with a "leaf", a "subleaf" and the four registers once, every one an
// unsigned integer of 32 bits (no sign, fraction or exponent). Any other
// value for these, a member of them twice, or a record that lacks one, is
// refused at its line.
#ifndef QUORIX_REPLAY_JSON_RECORDING_H
#define QUORIX_REPLAY_JSON_RECORDING_H

#include <cstddef>
#include <cstdint>

#include "dump_reader.h"
#include "json_document.h"
#include "json_keys.h"

namespace quorix::replay {

// Where each record goes, with the line and column of its opening brace;
// false stops the reading (the taker has said why).
struct JsonRecordSink {
    bool (*take)(void* context, const InfoRecord& record, int line, int column);
    void* context;
};

class JsonRecordingReader {
public:
    using Ch = char;
    // The system's members go into out; the records to the sink.
    JsonRecordingReader(const JsonText& text, ProcessorRecording& out, JsonRecordSink sink)
        : text_(text), out_(out), sink_(sink) {}

    // A value refused by the rules above (not by the sink): the line and
    // column where it begins (a member twice: its second name; a record
    // that lacks a member: its opening brace).
    bool refused() const { return refused_line_ != 0; }
    int refused_line() const { return refused_line_; }
    int refused_column() const { return refused_column_; }

    bool Null() { return take(Value{Kind::Other}); }
    bool Bool(bool b) {
        Value v{Kind::Bool};
        v.truth = b;
        return take(v);
    }
    bool Uint(unsigned u) {
        Value v{Kind::Register};
        v.number = u;
        return take(v);
    }
    // Negative, beyond 32 bits, or with a fraction or exponent: no register.
    bool Int(int) { return take(Value{Kind::Other}); }
    bool Int64(std::int64_t) { return take(Value{Kind::Other}); }
    bool Uint64(std::uint64_t) { return take(Value{Kind::Other}); }
    bool Double(double) { return take(Value{Kind::Other}); }
    bool RawNumber(const Ch*, rapidjson::SizeType, bool) { return take(Value{Kind::Other}); }
    bool String(const Ch* s, rapidjson::SizeType n, bool) {
        Value v{Kind::String};
        v.text = s;
        v.length = n;
        return take(v);
    }
    bool StartObject() { return take(Value{Kind::Object}); }
    bool StartArray() { return take(Value{Kind::Array}); }
    bool Key(const Ch* s, rapidjson::SizeType n, bool);
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    enum class Kind { Other, Bool, Register, String, Object, Array };
    struct Value {
        Kind kind;
        std::uint32_t number = 0;
        bool truth = false;
        const char* text = nullptr;
        std::size_t length = 0;
        // Where it begins in the document.
        std::size_t start(const JsonText& in) const;
    };
    // Where the reader stands: before the top-level object, in it, in its
    // "records", in a record, after it.
    enum class Place { Before, Top, Records, Record, After };
    // The top-level members that it takes, and those it skips.
    enum Member { Xcr0, TileGrantable, UserShadowStacks, Records, TopMemberCount, Skipped = TopMemberCount };
    static constexpr int RecordMemberCount = static_cast<int>(json_keys::RecordMemberCount);

    bool take(const Value& v);
    bool take_member(const Value& v);
    bool take_register(const Value& v);
    bool close();
    bool refuse(std::size_t offset);
    bool refuse_record();

    const JsonText& text_;
    ProcessorRecording& out_;
    JsonRecordSink sink_;
    Place place_ = Place::Before;
    int skipping_ = 0;  // depth inside a skipped member's object or array
    int member_ = Skipped;
    bool top_seen_[TopMemberCount] = {};
    int record_member_ = -1;
    std::size_t key_start_ = 0;  // of the last member's name
    bool record_seen_[RecordMemberCount] = {};
    std::uint32_t record_values_[RecordMemberCount] = {};
    int record_line_ = 0;
    int record_column_ = 0;
    int refused_line_ = 0;
    int refused_column_ = 0;
};

}  // namespace quorix::replay

#endif
