// The dump reader alone: how many bytes of dump text one core reads in a
// second, every processor of each file as the programs read it
// (read_machine_dump), the file in memory. Each file is read again and again
// for at least --seconds (0.5 by default); the median of five such rounds is
// printed, with the processors the reader found, so that a file it refuses
// shows as one.
//
//   quorix_dump_read [--seconds S] FILE...
//   <file>\t<bytes>\t<processors>\t<MB/s>
//   quorix_dump_read --dump FILE: the dump's every processor written as
//   quorix --dump writes them (the input of the --dump row)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine_dump.h"
#include "machine_dump_writer.h"

namespace {

quorix::replay::MachineRecording machine;
quorix::RecordedProcessor processors[quorix::MachineCapacity];

void write_stdout(void*, const char* bytes, std::size_t size) { std::fwrite(bytes, 1, size, stdout); }

bool read_file(const char* path, std::vector<char>& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    char piece[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) bytes.insert(bytes.end(), piece, piece + n);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0.5;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--seconds") == 0) {
        seconds = std::strtod(argv[2], nullptr);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: quorix_dump_read [--seconds S] FILE...\n");
        return 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
        if (quorix::replay::read_machine_dump_file(argv[2], machine).status != quorix::replay::ReadStatus::Ok) return 2;
        const int count = quorix::replay::recorded_processors(machine, processors, quorix::MachineCapacity);
        quorix::replay::write_machine_dump(quorix::Sink{write_stdout, nullptr}, processors, count);
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    int status = 0;
    for (int a = first; a < argc; ++a) {
        std::vector<char> bytes;
        if (!read_file(argv[a], bytes)) {
            std::fprintf(stderr, "quorix_dump_read: cannot read %s\n", argv[a]);
            return 2;
        }
        double rates[5];
        int processors = 0;
        for (double& rate : rates) {
            long reads = 0;
            const Clock::time_point start = Clock::now();
            double elapsed = 0;
            do {
                const quorix::replay::ReadResult r = quorix::replay::read_machine_dump(bytes.data(), bytes.size(), machine);
                processors = r.status == quorix::replay::ReadStatus::Ok ? machine.processors_in_file : 0;
                ++reads;
                elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            } while (elapsed < seconds);
            rate = static_cast<double>(bytes.size()) * static_cast<double>(reads) / elapsed / 1e6;
        }
        std::sort(rates, rates + 5);
        if (processors == 0) status = 1;
        std::printf("%s\t%zu\t%d\t%.0f\n", argv[a], bytes.size(), processors, rates[2]);
    }
    return status;
}
