// The compiler that a -march or -mtune answer is for: which one, and which
// release of it. Each compiler has its own table of names (march_table.h for
// GCC); the rule in march.h asks a table through the compiler, so that one
// rule answers for each.
#ifndef QUORIX_MARCH_MARCH_COMPILER_H
#define QUORIX_MARCH_MARCH_COMPILER_H

#include <cstdint>

namespace quorix {

// A release, major.minor. A major alone stands for its first release, N.1
// (GCC's first release of a major; the conservative answer, since a later
// point release only adds names). Major 0 stands for every release of the
// compiler's table: a name each of them knows, asking what any of them asks.
struct Version {
    int major = 0;
    int minor = 1;
    constexpr Version() = default;
    // Implicit, so that a major alone stands for its release: gcc_knows(row, 14).
    // cppcheck-suppress noExplicitConstructor
    constexpr Version(int major_version, int minor_version = 1)  // NOLINT(google-explicit-constructor)
        : major(major_version), minor(minor_version) {}
};

constexpr bool operator<(const Version& a, const Version& b) {
    return a.major != b.major ? a.major < b.major : a.minor < b.minor;
}
constexpr bool operator<=(const Version& a, const Version& b) { return !(b < a); }
constexpr bool operator==(const Version& a, const Version& b) {
    return a.major == b.major && a.minor == b.minor;
}
constexpr bool operator!=(const Version& a, const Version& b) { return !(a == b); }

constexpr bool every_release(const Version& v) { return v.major == 0; }

enum class CompilerKind : std::uint8_t { Gcc, Clang };

struct Compiler {
    CompilerKind kind = CompilerKind::Gcc;
    Version version{};
};

constexpr Compiler gcc_release(int major, int minor = 1) { return {CompilerKind::Gcc, Version{major, minor}}; }
constexpr Compiler clang_release(int major, int minor = 1) {
    return {CompilerKind::Clang, Version{major, minor}};
}

// Every GCC release of the table (quorix --march without --gcc).
constexpr Compiler EveryGcc = {CompilerKind::Gcc, Version{0, 1}};

}  // namespace quorix

#endif
