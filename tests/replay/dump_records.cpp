// Prints the records that the dump reader takes from a saved dump, in the
// raw-line format of the report, in the order of the dump. Used to turn
// collected dumps into the fixtures of tests/dumps.
#include <cstdio>

#include "dump_reader.h"

namespace {
char file_bytes[quorix::replay::MaxDumpBytes + 1];
quorix::replay::Dump dump;
}  // namespace

int main(int argc, char** argv) {
    using namespace quorix::replay;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    const std::size_t size = std::fread(file_bytes, 1, sizeof file_bytes, file);
    std::fclose(file);
    const ReadResult result = read_dump(file_bytes, size, dump);
    if (result.status != ReadStatus::Ok) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], result.line, status_text(result.status));
        return 2;
    }
    for (int i = 0; i < dump.count; ++i) {
        const quorix::InfoRecord& e = dump.entries[i];
        std::printf("0x%.8X[%u]:\t%.8X\t%.8X\t%.8X\t%.8X\n", e.leaf, e.subleaf, e.regs[0],
                    e.regs[1], e.regs[2], e.regs[3]);
    }
    return 0;
}
