// A baseline's JSON read back into a fleet, by RapidJSON's SAX reader in
// place (json_document.h), which gives the line and column of a fault: the
// members that a combination needs, by their path; the answers that follow
// from them ("level", "avx10", "march", "vendor") are not read.
#include <cstdio>
#include <cstring>

#include "baseline.h"
#include "json_document.h"

namespace quorix::fleet {

namespace {

// open() refuses to reach this depth, so 7 is the deepest. The longest path of a baseline needs
// just that: lacking, NAME, unknown, first, [], first, [].
constexpr int MaxDepth = 8;
// With the ending NUL, so a key has at most 63 bytes.
constexpr std::size_t KeyBytes = 64;
// The key of an array's element.
constexpr const char* Element = "[]";

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

int march_row_of(const char* name) { return march_row_index(name); }

// The inverse of slot_name() in the writer. The two special words are tried before the rows, and a
// negative result means that no slot has this name.
int slot_of(const char* name) {
    if (is(name, X8664LevelName[0])) return NoMarch;
    if (is(name, "unknown")) return UnknownMarch;
    return march_row_of(name);
}

// Compares with the names the writer generates, so that both follow compiler_key_name(); -1 where
// none matches.
int compiler_key_of_name(const char* name) {
    for (int k = 0; k < compiler_key_count(); ++k) {
        char key[24];
        compiler_key_name(k, key, sizeof key);
        if (is(key, name)) return k;
    }
    return -1;
}

// Both the word "unknown" and a name not in the table give VendorKind::Unknown; known tells them
// apart, so that the caller can refuse the second.
VendorKind vendor_of_name(const char* name, bool& known) {
    known = true;
    for (const VendorName& v : VendorNames)
        if (is(v.text, name)) return v.kind;
    known = is(name, "unknown");
    return VendorKind::Unknown;
}

// The path of the value being read: the keys of the objects around it, "[]"
// for an array's element.
class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
public:
    // Values go straight into the fleet as they are read, so a fault halfway leaves it partly
    // filled. A callback that returns false ends the parse.
    Handler(Fleet& fleet, BaselineReadError& error) : fleet_(fleet), error_(error) {}

    // All scalars go through value(): n carries a number or a boolean as 0 or 1, s a string, and
    // kind tells which of them counts.
    bool Null() { return value(Kind::Null, 0, nullptr); }
    bool Bool(bool b) { return value(Kind::Bool, b ? 1 : 0, nullptr); }
    bool Int(int i) { return i < 0 ? fail("a negative number") : value(Kind::Number, static_cast<unsigned>(i), nullptr); }
    bool Uint(unsigned u) { return value(Kind::Number, u, nullptr); }
    // Counts are kept in 32 bits, so the wider callbacks refuse the number and do not cut it.
    bool Int64(std::int64_t) { return fail("a number too large"); }
    bool Uint64(std::uint64_t) { return fail("a number too large"); }
    bool Double(double) { return fail("a number with a fraction"); }
    // The text lies in the buffer being parsed; value() compares or copies it and keeps no
    // pointer.
    bool String(const char* s, rapidjson::SizeType, bool) { return value(Kind::String, 0, s); }
    bool StartObject() { return open(); }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        if (length >= KeyBytes) return fail("a key too long");
        // Copies the NUL as well, and replaces the key of the member before it at this depth.
        std::memcpy(key_[depth_], s, length + 1);
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    // Whatever the fleet must have: a host, and both verdicts of each name.
    bool complete() {
        // A baseline of no hosts is refused, so a missing "hosts" and one of 0 are treated alike.
        if (fleet_.hosts == 0) return fail("no \"hosts\"");
        for (int i = 0; i < CheckNameCount; ++i)
            if (seen_[i] != 3) {
                std::snprintf(error_.what, sizeof error_.what, "no verdicts of %s", check_name(i));
                return false;
            }
        return true;
    }

private:
    enum class Kind { Null, Bool, Number, String };

    bool fail(const char* what) {
        std::snprintf(error_.what, sizeof error_.what, "%s", what);
        return false;
    }
    bool unknown_member() {
        // Holds at most the first three keys, cut where the buffer is full; each strncat gets the
        // room that is left less one for the NUL. A wrong member might read "sets.NAME.other".
        char path[KeyBytes * 2 + 8];
        path[0] = '\0';
        for (int d = 1; d <= depth_ && d <= 3; ++d) {
            if (d > 1) std::strncat(path, ".", sizeof path - std::strlen(path) - 1);
            std::strncat(path, key_[d], sizeof path - std::strlen(path) - 1);
        }
        std::snprintf(error_.what, sizeof error_.what, "a baseline has no member %s", path);
        return false;
    }
    // The key of the container at depth d (1: the members of the baseline).
    const char* at(int d) const { return d <= depth_ ? key_[d] : ""; }

    bool open() {
        // Checked before the depth grows, so that key_ is never written beyond its last entry.
        if (depth_ + 1 >= MaxDepth) return fail("nested too deep for a baseline");
        // The elements of an array.
        ++depth_;
        // Set for objects and arrays alike. In an object Key() replaces it before any value comes;
        // in an array no key comes, and it stays for every element.
        std::snprintf(key_[depth_], KeyBytes, "%s", Element);
        int base = 0;
        // Starts each host afresh, so that nothing of the one before stays in it. The depth test
        // leaves out the host's own array of processors, one deeper.
        if (lacking_at(base) != nullptr && depth_ == base + 2) host_ = HostPlaces{};
        return true;
    }
    bool close() {
        // The end of a host of "first" (or of "unknown"."first").
        int base = 0;
        Lacking* lacking = lacking_at(base);
        // The host is added when its object closes, with all its members read in whatever order
        // they came. This must precede the decrement, as lacking_at() goes by the current depth.
        if (lacking != nullptr && depth_ == base + 2) lacking->add_host(host_);
        --depth_;
        return true;
    }
    // Within lacking.NAME.first.[] or lacking.NAME.unknown.first.[]: the
    // Lacking, and base the depth of its members (a host's object is at
    // base + 2); else null.
    Lacking* lacking_at(int& base) {
        // The shortest path that can match already has four keys, so anything shallower is turned
        // away at once.
        if (!is(at(1), "lacking") || depth_ < 4) return nullptr;
        const int name = check_name_index(at(2));
        if (name < 0) return nullptr;
        // For lacking.NAME.first the list's key is at depth 3 and its hosts are objects at depth
        // 5; for lacking.NAME.unknown.first these are 4 and 6.
        base = is(at(3), "unknown") ? 4 : 3;
        if (depth_ < base + 2 || !is(at(base), "first") || !is(at(base + 1), Element)) return nullptr;
        return base == 4 ? &fleet_.names[name].unknown : &fleet_.names[name].no;
    }

    bool number(Kind kind, unsigned n, std::uint32_t& out) {
        if (kind != Kind::Number) return fail("a count that is no number");
        out = n;
        return true;
    }

    bool value(Kind kind, unsigned n, const char* s);
    bool verdict(int name, Kind kind, unsigned n);
    bool lacking_value(Lacking& lacking, int from, Kind kind, unsigned n, const char* s);
    bool fleet_value(Kind kind, unsigned n, const char* s);

    Fleet& fleet_;
    BaselineReadError& error_;
    char key_[MaxDepth + 1][KeyBytes] = {};
    int depth_ = 0;
    HostPlaces host_{};
    // For each name, 1 for the hardware verdict and 2 for the usable one; complete() wants both,
    // which is 3.
    unsigned char seen_[CheckNameCount] = {};
};

// Called with the path at sets.NAME.member or names.NAME.member, the member being the key at depth
// 3.
bool Handler::verdict(int name, Kind kind, unsigned n) {
    const bool hardware = is(at(3), "hardware");
    if (!hardware && !is(at(3), "usable")) return unknown_member();
    if (kind != Kind::Null && kind != Kind::Bool) return fail("a verdict that is no boolean or null");
    // For a boolean, n is 1 or 0; null is the writer's form of an unknown verdict.
    const Verdict v = kind == Kind::Null ? Verdict::Unknown : n != 0 ? Verdict::Yes : Verdict::No;
    (hardware ? fleet_.names[name].hardware : fleet_.names[name].usable) = v;
    seen_[name] |= hardware ? 1 : 2;
    return true;
}

// from is the depth of the member's key: 3 for the places that lack the name, 4 for those where it
// is unknown. One function thus reads both.
bool Handler::lacking_value(Lacking& lacking, int from, Kind kind, unsigned n, const char* s) {
    const char* member = at(from);
    if (is(member, "hosts")) return number(kind, n, lacking.hosts);
    if (is(member, "processors")) return number(kind, n, lacking.processors);
    if (!is(member, "first") || !is(at(from + 1), Element)) return unknown_member();
    const char* field = at(from + 2);
    // The exact depth is asked for as well as the key, so a value nested deeper under the same
    // name is refused.
    if (is(field, "file") && depth_ == from + 2) {
        if (kind != Kind::String) return fail("a file that is no string");
        // A name longer than the field is cut to fit and still ends in a NUL.
        std::snprintf(host_.file, sizeof host_.file, "%s", s);
        return true;
    }
    if (is(field, "processors") && depth_ == from + 2) return number(kind, n, host_.processors);
    // The processors' numbers come one call at a time, as elements one level below the host's
    // members.
    if (is(field, "first") && depth_ == from + 3 && is(at(from + 3), Element)) {
        std::uint32_t number_read = 0;
        if (!number(kind, n, number_read)) return false;
        host_.add_processor(number_read);
        return true;
    }
    if (is(field, "alone") && depth_ == from + 2) {
        if (kind != Kind::Bool) return fail("\"alone\" that is no boolean");
        host_.alone = n != 0;
        return true;
    }
    return unknown_member();
}

bool Handler::fleet_value(Kind kind, unsigned n, const char* s) {
    const char* member = at(2);
    // The word for hosts that disagree. It is allowed for the vendor, the own -march and the line,
    // and refused for the newest -march, which has no such state.
    const bool mixed = kind == Kind::String && is(s, "mixed");
    if (is(member, "vendor")) {
        if (kind != Kind::String) return fail("a vendor that is no string");
        bool known = false;
        const VendorKind vendor = vendor_of_name(s, known);
        if (!mixed && !known) return fail("an unknown vendor");
        // A vendor written as "unknown" is still one shared answer, and so differs from mixed.
        fleet_.vendor.state = mixed ? Shared<VendorKind>::State::Mixed : Shared<VendorKind>::State::One;
        fleet_.vendor.value = vendor;
        return true;
    }
    if (is(member, "own_march") || is(member, "newest_march")) {
        // Stays -1 for null and for mixed. A name that is not in the table is an error and does
        // not pass for none.
        int row = -1;
        if (kind == Kind::String && !mixed) {
            row = march_row_of(s);
            if (row < 0) return fail("an unknown -march name");
        } else if (kind != Kind::Null && !mixed) {
            return fail("a -march that is no string or null");
        }
        if (is(member, "newest_march")) {
            if (mixed) return fail("a newest -march that is mixed");
            fleet_.own.newest = row;
            return true;
        }
        fleet_.own.row.state = mixed ? Shared<int>::State::Mixed : Shared<int>::State::One;
        fleet_.own.row.value = row;
        return true;
    }
    if (is(member, "line")) {
        // Checked before the number becomes a line, so that none above MarchLine::Via gets into
        // the fleet.
        if (kind == Kind::Number && n > static_cast<unsigned>(MarchLine::Via)) return fail("an unknown line");
        if (kind != Kind::Number && kind != Kind::Null && !mixed) return fail("a line that is no number or null");
        fleet_.own.line.state = mixed ? Shared<int>::State::Mixed : Shared<int>::State::One;
        fleet_.own.line.value = kind == Kind::Number ? static_cast<int>(n) : -1;
        return true;
    }
    return unknown_member();
}

// Sorts each scalar by its outermost key, then by depth. A path that matches nothing is an error
// and not skipped, so a misspelt member is reported.
bool Handler::value(Kind kind, unsigned n, const char* s) {
    if (depth_ == 0) return fail("a baseline is an object");
    const char* top = at(1);
    if (depth_ == 1) {
        if (is(top, "hosts")) return number(kind, n, fleet_.hosts);
        if (is(top, "processors")) return number(kind, n, fleet_.processors);
        if (is(top, "vendor")) return true;  // follows from "fleet"
        return unknown_member();
    }
    // Accepted without a look at what they hold, at whatever depth the value lies.
    if (is(top, "level") || is(top, "avx10") || is(top, "march")) return true;  // follow from the verdicts
    if (is(top, "sets") || is(top, "names")) {
        const int name = check_name_index(at(2));
        // The name must exist and be under the right heading: an index below IsaSetCount belongs
        // to "sets", any other to "names".
        if (name < 0 || (name < IsaSetCount) != is(top, "sets")) return unknown_member();
        return depth_ == 3 ? verdict(name, kind, n) : unknown_member();
    }
    if (is(top, "lacking")) {
        const int name = check_name_index(at(2));
        if (name < 0) return unknown_member();
        if (is(at(3), "unknown")) return lacking_value(fleet_.names[name].unknown, 4, kind, n, s);
        return lacking_value(fleet_.names[name].no, 3, kind, n, s);
    }
    if (is(top, "split")) {
        std::uint32_t count = 0;
        // Every value in the split is a count, so the kind is checked once here, before the path.
        if (!number(kind, n, count)) return false;
        if (is(at(2), "level") && depth_ == 3) {
            for (int level = 0; level <= UnknownLevel; ++level)
                if (is(at(3), level == UnknownLevel ? "unknown" : X8664LevelName[level])) {
                    fleet_.split.level[level] = count;
                    return true;
                }
            return unknown_member();
        }
        if (is(at(2), "march") && depth_ == 4) {
            // For split.march.KEY.SLOT the compiler is at depth 3 and the slot at depth 4; both
            // must be known before either is used as an index.
            const int key = compiler_key_of_name(at(3));
            const int slot = slot_of(at(4));
            if (key < 0 || slot < 0) return unknown_member();
            fleet_.split.march[key][slot] = count;
            return true;
        }
        return unknown_member();
    }
    if (is(top, "fleet") && depth_ == 2) return fleet_value(kind, n, s);
    return unknown_member();
}

}  // namespace

// A quick look that does not check the JSON: a true answer means only that the text has the right
// start and key, and ReadBaselineJson() still has to accept it.
bool is_baseline_json(const char* data, std::size_t size) {
    // Objects and arrays nested, strings skipped: a key "hosts" among the
    // members of the outermost object.
    // After a UTF-8 byte order mark, as the dump reader reads JSON.
    std::size_t i = replay::json_detail::byte_order_mark(data, size);
    while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
    if (i == size || data[i] != '{') return false;
    int depth = 0;
    for (; i < size; ++i) {
        const char c = data[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // The outermost object has closed without the key, so what follows cannot change the
            // answer.
            if (--depth == 0) return false;
        } else if (c == '"') {
            // Strings are stepped over whole, so brackets inside them do not count. A backslash
            // takes the next character with it, so an escaped quote does not end the string; that
            // step can pass the end, hence the test for at least size.
            const std::size_t start = ++i;
            while (i < size && data[i] != '"') i += data[i] == '\\' ? 2 : 1;
            if (i >= size) return false;
            // The key must be directly in the outermost object and match byte for byte; "hosts"
            // inside "lacking" is at a greater depth and is passed over.
            if (depth != 1 || i - start != 5 || std::memcmp(data + start, "hosts", 5) != 0) continue;
            std::size_t j = i + 1;
            while (j < size && (data[j] == ' ' || data[j] == '\t' || data[j] == '\r' || data[j] == '\n')) ++j;
            // The colon tells a key from a string value that happens to be "hosts".
            if (j < size && data[j] == ':') return true;
        }
    }
    return false;
}

bool ReadBaselineJson(char* data, std::size_t size, Fleet& out, BaselineReadError& error) {
    // Needed before the parse, since members that the writer leaves out, such as empty slots of
    // the split, are never set by the handler.
    clear(out);
    // The line and column stay 0 for the faults found after the parse, which belong to no single
    // place in the text.
    error = BaselineReadError{0, 0, {}};
    Handler handler(out, error);
    const std::size_t mark = replay::json_detail::byte_order_mark(data, size);
    replay::JsonText text(data + mark, size - mark);  // the mark takes no column
    const replay::ReadResult parsed = replay::parse_json(text, handler);
    // When the handler itself stopped the parse, its words are already in error.what; here it gets
    // the place, and words are written just for the faults the parser found.
    if (parsed.status != replay::ReadStatus::Ok) {
        error.line = parsed.line;
        error.column = parsed.column;
        if (parsed.status == replay::ReadStatus::InvalidJson) {
            char words[96];
            replay::json_error_words(words, sizeof words, parsed.json_error);
            std::snprintf(error.what, sizeof error.what, "invalid JSON: %s", words);
        } else if (parsed.status == replay::ReadStatus::JsonTooDeep) {
            std::snprintf(error.what, sizeof error.what, "nested too deep");
        }
        return false;
    }
    // Can be asked only after the whole text, because the members may come in any order.
    if (!handler.complete()) return false;
    // Every host has at least one processor, so a total of 3 hosts and 2 processors cannot be
    // right.
    if (out.processors < out.hosts) {
        std::snprintf(error.what, sizeof error.what, "fewer processors than hosts");
        return false;
    }
    return true;
}

}  // namespace quorix::fleet
