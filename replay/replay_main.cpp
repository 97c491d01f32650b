// quorixreplay: prints the report that testquorix of the same width would
// print on the processor that a saved CPUID dump records.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dump_reader.h"
#include "platform_replay.h"
#include "quorix.h"
#include "report.h"

namespace {

constexpr const char* ProgramName = sizeof(void*) == 8 ? "quorixreplay64" : "quorixreplay";

void print_help() {
    std::printf(
        "Usage: %s FILE\n"
        "       %s --help\n"
        "\n"
        "Prints exactly the report that testquorix of this width would print on the\n"
        "processor that the CPUID dump in FILE records.\n"
        "\n"
        "FILE may hold, recognised by their lines:\n"
        "  - the report of testquorix or testquorix64 (its raw record lines\n"
        "    \"0x00000004[1]:\\t...\"; all other lines are ignored), so that\n"
        "    'testquorix64 > saved.txt' makes a dump;\n"
        "  - the output of 'cpuid -r' or 'cpuid -1 -r' (lines\n"
        "    \"   0x00000004 0x01: eax=0x... ebx=0x... ecx=0x... edx=0x...\");\n"
        "  - an InstLatx64 or AIDA64 text dump (lines\n"
        "    \"CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 00]\"; where a\n"
        "    line has no [SL ..] tag, the repeated lines of one leaf are its\n"
        "    sub-leaves 0, 1, 2, ...).\n"
        "The first register line decides the format. Only the first processor of\n"
        "the dump is used: reading stops at the next processor's header or at a\n"
        "second record of leaf 0. Where a leaf and sub-leaf occurs twice, the first\n"
        "line wins.\n"
        "\n"
        "The replayed processor answers zeros for every leaf and sub-leaf that the\n"
        "dump does not record. Its MMX and SSE probes pass, and its XCR0 is the\n"
        "dump's leaf 0xD, sub-leaf 0, EAX: an operating system that enables every\n"
        "state the processor supports.\n"
        "\n"
        "A file that is missing, unreadable, larger than %lu bytes, holds a line\n"
        "that starts like a register line but does not parse, or holds no register\n"
        "line of a known format, gives one line on standard error naming the file\n"
        "(and the line), nothing on standard output, and exit status 2.\n",
        ProgramName, ProgramName, static_cast<unsigned long>(quorix::replay::MaxDumpBytes));
}

// One line on standard error: the program, the file (with the line when
// there is one) and what is wrong with it.
int fail(const char* path, int line, const char* what, const char* detail = "") {
    if (line > 0) {
        std::fprintf(stderr, "%s: %s:%d: %s%s\n", ProgramName, path, line, what, detail);
    } else {
        std::fprintf(stderr, "%s: %s: %s%s\n", ProgramName, path, what, detail);
    }
    return 2;
}

// One byte more than the limit, so that a longer file shows itself.
char file_bytes[quorix::replay::MaxDumpBytes + 1];

}  // namespace

int main(int argc, char** argv) {
    using namespace quorix::replay;

    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_help();
        return 0;
    }
    if (argc != 2 || (argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::fprintf(stderr, "%s: usage: %s FILE (see %s --help)\n", ProgramName, ProgramName,
                     ProgramName);
        return 2;
    }
    const char* path = argv[1];

    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return fail(path, 0, "cannot open: ", std::strerror(errno));
    const std::size_t size = std::fread(file_bytes, 1, sizeof file_bytes, file);
    const bool read_error = std::ferror(file) != 0;
    const int read_errno = errno;
    std::fclose(file);
    if (read_error) return fail(path, 0, "cannot read: ", std::strerror(read_errno));

    const ReadResult result = read_dump(file_bytes, size, replayed_dump());
    char limit[40];
    switch (result.status) {
        case ReadStatus::Ok: break;
        case ReadStatus::TooLarge:
            std::snprintf(limit, sizeof limit, " (more than %lu bytes)",
                          static_cast<unsigned long>(MaxDumpBytes));
            return fail(path, 0, status_text(result.status), limit);
        case ReadStatus::TooManyRecords:
            std::snprintf(limit, sizeof limit, " (more than %d)", DumpCapacity);
            return fail(path, result.line, status_text(result.status), limit);
        case ReadStatus::NoRegisterLine:
        case ReadStatus::MalformedLine: return fail(path, result.line, status_text(result.status));
    }

    quorix::PrintReport(quorix::QUORIX::Shared());
    return 0;
}
