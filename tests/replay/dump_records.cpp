// Prints the records that the dump reader takes from a saved dump, in the
// raw-line format of the report, in the order of the dump. Used to turn
// collected dumps into the fixtures of tests/dumps.
#include <cstdio>

#include "dump_file.h"

namespace {
quorix::replay::ProcessorRecording dump;
}  // namespace

int main(int argc, char** argv) {
    using namespace quorix::replay;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const ReadResult result = read_dump_file(argv[1], dump);
    if (result.status != ReadStatus::Ok) {
        char message[ReadFailureBytes];
        format_read_failure(message, sizeof message, argv[1], result);
        std::fprintf(stderr, "%s\n", message);
        return 2;
    }
    for (int i = 0; i < dump.count; ++i) {
        const quorix::InfoRecord& e = dump.entries[i];
        std::printf("0x%.8X[%u]:\t%.8X\t%.8X\t%.8X\t%.8X\n", e.leaf, e.subleaf, e.regs[0],
                    e.regs[1], e.regs[2], e.regs[3]);
    }
    return 0;
}
