// Reads every processor of a saved dump and prints, with --summary, how
// many processors it has and each one's number, record count and leaf 1
// EBX; with --places, each one's number and the operating system's place
// that the dump states ("3 0 1 1": package, core, thread; "3 -": none);
// else the dump again as quorix --dump writes it.
#include <cstdio>
#include <cstring>

#include "dump_file.h"
#include "machine_dump.h"
#include "machine_dump_writer.h"

namespace {
quorix::replay::MachineRecording dump;
quorix::RecordedProcessor processors[quorix::MachineCapacity];

void write_stdout(void*, const char* bytes, std::size_t size) { std::fwrite(bytes, 1, size, stdout); }

void print_summary(int count) {
    std::printf("processors %d of %d\n", count, dump.processors_in_file);
    for (int i = 0; i < count; ++i) {
        const quorix::InfoRecord* leaf1 =
            quorix::find_record(processors[i].records, processors[i].count, 1, 0);
        std::printf("%u %d %.8X\n", processors[i].number, processors[i].count,
                    leaf1 != nullptr ? leaf1->regs[quorix::EBX] : 0u);
    }
}
void print_places(int count) {
    for (int i = 0; i < count; ++i) {
        const quorix::OsPlace& place = processors[i].os_place;
        if (place.known)
            std::printf("%u %u %u %u\n", processors[i].number, place.package, place.core, place.thread);
        else
            std::printf("%u -\n", processors[i].number);
    }
}
}  // namespace

int main(int argc, char** argv) {
    using namespace quorix::replay;
    const bool summary = argc == 3 && std::strcmp(argv[1], "--summary") == 0;
    const bool places = argc == 3 && std::strcmp(argv[1], "--places") == 0;
    if (argc != 2 && !summary && !places) {
        std::fprintf(stderr, "usage: %s [--summary | --places] FILE\n", argv[0]);
        return 2;
    }
    const char* path = argv[argc - 1];
    const ReadResult result = read_machine_dump_file(path, dump);
    if (result.status != ReadStatus::Ok) {
        char message[ReadFailureBytes];
        format_read_failure(message, sizeof message, path, result);
        std::fprintf(stderr, "%s\n", message);
        return 2;
    }
    const int count = recorded_processors(dump, processors, quorix::MachineCapacity);
    if (summary) {
        print_summary(count);
    } else if (places) {
        print_places(count);
    } else {
        write_machine_dump(quorix::Sink{write_stdout, nullptr}, processors, count);
    }
    return 0;
}
