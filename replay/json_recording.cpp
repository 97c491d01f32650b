/*
 * Turns the SAX events of a JSON document into the fields of a processor recording and a stream of
 * register records. Key notes which member comes next, take handles its value and the start of a
 * container, and close handles a container's end; place_ tells them where in the document they
 * stand. Members of unknown name are skipped whole, whatever they nest. A record is gathered
 * member by member and goes to the sink at its closing brace. Each refusal returns false, which
 * ends the parse, and keeps the line and column to blame.
 */
#include "json_recording.h"

#include <cstring>

namespace quorix::replay {

namespace {

// The lengths are compared first, so memcmp stays within both strings, and a key that holds a
// decoded NUL matches no name.
bool same_name(const char* name, const char* s, std::size_t n) { return std::strlen(name) == n && std::memcmp(name, s, n) == 0; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "0x00000000000002E7": XCR0 as quorix --json writes it, sixteen digits.
constexpr std::size_t Xcr0Digits = 16;
// Sixteen digits of four bits fill the 64 exactly, so the shift loses nothing: the last three
// digits of 0x00000000000002E7 take v through 0x2, 0x2E and 0x2E7. value is written only on
// success.
bool xcr0_text(const char* s, std::size_t n, std::uint64_t& value) {
    if (n != 2 + Xcr0Digits || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    std::uint64_t v = 0;
    for (std::size_t i = 2; i < n; ++i) {
        const int digit = hex_digit(s[i]);
        if (digit < 0) return false;
        v = v << 4 | static_cast<std::uint64_t>(digit);
    }
    value = v;
    return true;
}

}  // namespace

// Strings are decoded in place, so their characters still point into the document; other scalars
// are found by walking back from the reading position.
std::size_t JsonRecordingReader::Value::start(const JsonText& in) const {
    if (kind == Kind::String) return in.string_start(text);
    if (kind == Kind::Object || kind == Kind::Array) return in.Tell() - 1;  // the brace or bracket
    return in.scalar_start();
}

bool JsonRecordingReader::refuse(std::size_t offset) {
    refused_line_ = text_.line_at(offset);
    refused_column_ = text_.column_at(offset);
    return false;
}

// A missing member has no byte of its own, so the record's opening brace is blamed.
bool JsonRecordingReader::refuse_record() {
    refused_line_ = record_line_;
    refused_column_ = record_column_;
    return false;
}

bool JsonRecordingReader::Key(const Ch* s, rapidjson::SizeType n, bool) {
    if (skipping_ > 0) return true;
    key_start_ = text_.string_start(s);
    if (place_ == Place::Record) {
        record_member_ = -1;
        for (int i = 0; i < RecordMemberCount; ++i)
            if (same_name(json_keys::RecordMembers[i], s, n)) record_member_ = i;
        return true;
    }
    // The index found here becomes member_, so the order must be that of the constants that
    // take_member switches on.
    static const char* const top_names[TopMemberCount] = {json_keys::Xcr0.name, json_keys::TileGrantable.name,
                                                          json_keys::UserShadowStacks.name, json_keys::Records.name};
    member_ = Skipped;
    for (int i = 0; i < TopMemberCount; ++i)
        if (same_name(top_names[i], s, n)) member_ = i;
    if (member_ == Skipped) return true;
    if (top_seen_[member_]) return refuse(key_start_);
    top_seen_[member_] = true;
    return true;
}

bool JsonRecordingReader::take(const Value& v) {
    const bool container = v.kind == Kind::Object || v.kind == Kind::Array;
    if (skipping_ > 0) {
        // Only the depth matters in a skipped value: for [1, {"a": 2}] skipping_ goes 1, 2, 1, 0,
        // and place_ stays as it was.
        if (container) ++skipping_;
        return true;
    }
    switch (place_) {
        case Place::Before:
            if (v.kind != Kind::Object) return refuse(v.start(text_));
            place_ = Place::Top;
            return true;
        case Place::Top: return take_member(v);
        case Place::Records:
            if (v.kind != Kind::Object) return refuse(v.start(text_));
            place_ = Place::Record;
            record_line_ = text_.line();
            record_column_ = text_.column() - 1;  // of the brace just read
            record_member_ = -1;
            for (bool& seen : record_seen_) seen = false;
            return true;
        case Place::Record: return take_register(v);
        case Place::After: break;
    }
    return refuse(v.start(text_));
}

// The value of a top-level member.
bool JsonRecordingReader::take_member(const Value& v) {
    switch (member_) {
        case Xcr0: {
            std::uint64_t mask = 0;
            if (v.kind != Kind::String || !xcr0_text(v.text, v.length, mask)) return refuse(v.start(text_));
            out_.has_xcr0 = true;
            out_.xcr0 = mask;
            return true;
        }
        case TileGrantable:
        case UserShadowStacks:
            if (v.kind != Kind::Bool) return refuse(v.start(text_));
            if (member_ == TileGrantable) {
                out_.has_tile_grantable = true;
                out_.tile_grantable = v.truth;
            } else {
                out_.has_user_shadow_stacks = true;
                out_.user_shadow_stacks = v.truth;
            }
            return true;
        case Records:
            if (v.kind != Kind::Array) return refuse(v.start(text_));
            place_ = Place::Records;
            return true;
        default:
            if (v.kind == Kind::Object || v.kind == Kind::Array) skipping_ = 1;
            return true;
    }
}

// The value of a record's member.
bool JsonRecordingReader::take_register(const Value& v) {
    if (record_member_ < 0) {
        if (v.kind == Kind::Object || v.kind == Kind::Array) skipping_ = 1;
        return true;
    }
    // A repeated member is refused at its key, which key_start_ still holds because no other key
    // comes before the value.
    if (record_seen_[record_member_]) return refuse(key_start_);
    if (v.kind != Kind::Register) return refuse(v.start(text_));
    record_seen_[record_member_] = true;
    record_values_[record_member_] = v.number;
    return true;
}

bool JsonRecordingReader::close() {
    if (skipping_ > 0) {
        --skipping_;
        return true;
    }
    switch (place_) {
        case Place::Top: place_ = Place::After; return true;
        case Place::Records: place_ = Place::Top; return true;
        case Place::Record: {
            for (bool seen : record_seen_)
                if (!seen) return refuse_record();
            static_assert(RecordMemberCount == 2 + 4, "a record is its leaf, its sub-leaf and four registers");
            // Values are stored by their index in RecordMembers, so the members may come in any
            // order in the text; the assertion checks their count, not the order of that table.
            const InfoRecord record{record_values_[0], record_values_[1],
                                    {record_values_[2], record_values_[3], record_values_[4], record_values_[5]}};
            // Back to the array before the sink runs, so that the next brace opens a new record; a
            // false from the sink stops the parse.
            place_ = Place::Records;
            return sink_.take(sink_.context, record, record_line_, record_column_);
        }
        case Place::Before:
        case Place::After: break;
    }
    return refuse(text_.Tell() - 1);  // the brace or bracket just read
}

}  // namespace quorix::replay
