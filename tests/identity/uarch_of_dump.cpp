// Prints the microarchitecture of each dump's first processor, one line a
// file: "FILE<TAB>core<TAB>efficiency core or -<TAB>product line", with
// "unknown" and "-" where no row names it; for the peer comparison.
#include <cstdio>

#include "dump_file.h"
#include "microarchitecture.h"

namespace {

struct DumpView {
    const quorix::replay::ProcessorRecording& dump;
    quorix::RegSet regs(std::uint32_t leaf, std::uint32_t subleaf) const {
        const quorix::InfoRecord* r = quorix::replay::find_entry(dump, leaf, subleaf);
        return r != nullptr ? r->regs : quorix::RegSet{};
    }
};

quorix::replay::ProcessorRecording dump;

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const quorix::replay::ReadResult read = quorix::replay::read_dump_file(argv[i], dump);
        if (read.status != quorix::replay::ReadStatus::Ok) {
            std::fprintf(stderr, "%s: %s\n", argv[i], quorix::replay::status_text(read.status));
            status = 1;
            continue;
        }
        DumpView view{dump};
        const quorix::Microarchitecture m = quorix::microarchitecture(view);
        std::printf("%s\t%s\t%s\t%s\n", argv[i], m.known ? m.core : "unknown",
                    m.efficiency_core != nullptr ? m.efficiency_core : "-",
                    m.known ? m.product_line : "-");
    }
    return status;
}
