// quorixreplay: prints the report that testquorix of the same width would
// print on the processor that a saved CPUID dump records.
#include <cstdio>
#include <cstring>

#include "dump_file.h"
#include "line_block.h"
#include "machine_dump.h"
#include "output_check.h"
#include "quorix.h"
#include "report.h"

namespace {

// Chosen at compile time from the pointer size: 8 bytes make a 64-bit build. Usage, help and error
// lines all take the name from here, so they match the build that prints them.
constexpr const char* ProgramName = sizeof(void*) == 8 ? "quorixreplay64" : "quorixreplay";

// The recorded processor, the dump's first: the snapshot is filled from its
// records by the scan that a refresh walks, its probes pass and its XCR0 is
// its leaf 0xD mask, so that the report is the one testquorix would print
// there. Every processor of the dump is read, so that a file gets the
// verdict that quorix --file gives it.
quorix::replay::MachineRecording machine_dump;
// A copy of processor 0's records, filled by first_processor once the whole dump has been read
// without error.
quorix::replay::ProcessorRecording dump;
quorix::QUORIX snapshot;

void print_help() {
    // The arguments must follow the order of the conversions in the text: the program name three
    // times, then the byte limit of a dump, the byte limit of a line, the record limit of one
    // processor, the record limit of all of them (131072), and the dump's byte limit again. The
    // byte limits are cast because %lu needs unsigned long whatever type the constants have. A
    // percent sign added to the text has to be doubled.
    std::printf(
        "Usage: %s FILE\n"
        "       %s --help\n"
        "\n"
        "Prints exactly the report that testquorix of this width would print on the\n"
        "processor that the CPUID dump in FILE records. FILE '-' is standard input\n"
        "('cpuid -r | %s -'); a file named '-' is './-'.\n"
        "\n"
        "FILE may hold, recognised by their lines:\n"
        "  - the report of testquorix or testquorix64 (its raw record lines\n"
        "    \"0x00000004[1]:\\t...\"; all other lines are ignored), so that\n"
        "    'testquorix64 > saved.txt' makes a dump;\n"
        "  - the output of 'cpuid -r' or 'cpuid -1 -r' (lines\n"
        "    \"   0x00000004 0x01: eax=0x... ebx=0x... ecx=0x... edx=0x...\");\n"
        "  - an InstLatx64 or AIDA64 text dump (lines\n"
        "    \"CPUID 00000004: 1C004121-01C0003F-0000003F-00000000 [SL 00]\"), in\n"
        "    every spelling of its register lines: \"CPUID\", blanks, the leaf in\n"
        "    eight hexadecimal digits, a colon with or without blanks before and\n"
        "    after it (or blanks alone), four registers of eight hexadecimal digits\n"
        "    joined by hyphens or by blanks, then nothing or, after blanks, any text\n"
        "    but a fifth register; of that text only an [SL ..] tag counts. Where a\n"
        "    line has no such tag, the repeated lines of one leaf are its sub-leaves\n"
        "    0, 1, 2, ...;\n"
        "  - the JSON of quorix --json: a file whose first character other than a\n"
        "    blank is '{' is read whole as JSON, in any spacing, member order and\n"
        "    layout ({\"records\": [{\"leaf\": 4, \"subleaf\": 1, \"eax\": ..., ...}]});\n"
        "    invalid JSON is refused at its line and column.\n"
        "Lines end in LF or CR LF, and other lines may stand between the register\n"
        "lines. Blanks are spaces or tabs, and letters may be of either case (0X,\n"
        "EAX=, cpuid). The first register line decides the format.\n"
        "\n"
        "The report is of the dump's first processor, yet every processor of it\n"
        "is read and checked, as quorix --file reads it. A processor ends at the\n"
        "next one's header (\"CPU 1:\" in 'cpuid -r' output; in an InstLatx64 or\n"
        "AIDA64 dump a line with \"CPU #\" or \"Affinity mask:\", such as\n"
        "\"------[ Logical CPU #1 ]------\") or at a second record of leaf 0; a\n"
        "dump of quorix --dump ends after the processors and records that its\n"
        "first header announces. Each processor must have a record of leaf 0\n"
        "and no leaf and sub-leaf twice.\n"
        "\n"
        "Its records must reach the largest standard leaf that leaf 0 announces\n"
        "and the largest extended leaf that leaf 0x80000000 announces (a record\n"
        "of that leaf or of a later one; leaves between may be missing), unless\n"
        "an InstLatx64 section goes on after its registers with the cache lines\n"
        "that follow a whole walk (\"L1 Data Cache: ...\"); 'cpuid -r' output\n"
        "must hold leaf 0x80000000, and a report must hold as many records as\n"
        "its \"QUORIX.InfoCount:\" line says: a dump that ends early is refused.\n"
        "A line that looks like a register line of a known format but does not\n"
        "parse is refused, and so is one of another format than the first\n"
        "register line's.\n"
        "\n"
        "The replayed processor answers zeros for every leaf and sub-leaf that the\n"
        "dump does not record. Its MMX and SSE probes pass, and its XCR0 is the\n"
        "dump's leaf 0xD, sub-leaf 0, EAX: an operating system that enables every\n"
        "state the processor supports. The vendor and brand strings are printed\n"
        "with every byte outside printable ASCII as \\xHH and a backslash as \\\\;\n"
        "the strings of real processors are printable and print unchanged.\n"
        "\n"
        "A file that is missing or unreadable, holds no register line of a known\n"
        "format (within the first %lu bytes), a line that looks like a\n"
        "register line but does not parse, a register line of another format, a\n"
        "line of more than %lu bytes, a processor without leaf 0, that ends\n"
        "early, records a leaf and sub-leaf twice or has more than %d records,\n"
        "more than %d records in all, or no end of the dump within the first\n"
        "%lu bytes, gives one line on standard error naming the file (and\n"
        "the line), nothing on standard output, and exit status 2. A failed\n"
        "write to standard output gives one line on standard error and exit\n"
        "status 1.\n",
        ProgramName, ProgramName, ProgramName,
        static_cast<unsigned long>(quorix::replay::MaxMachineDumpBytes),
        static_cast<unsigned long>(quorix::replay::MaxLineBytes), quorix::replay::RecordingCapacity,
        quorix::replay::MachineRecordingCapacity, static_cast<unsigned long>(quorix::replay::MaxMachineDumpBytes));
}

}  // namespace

// Takes one argument and runs in a fixed order: read and check the whole dump, pick its first
// processor, fill the snapshot, print. Standard output stays empty until the dump has been
// accepted, so a refused file leaves no partial report. Usage errors and refused dumps exit with
// 2; the other two paths leave the exit status to finish_output.
int main(int argc, char** argv) {
    using namespace quorix::replay;

    // Tested before the check below, which refuses every argument that begins with a hyphen and
    // goes on after it.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_help();
        return quorix::finish_output(ProgramName, 0);
    }
    // A lone "-" has its terminator at index 1 and passes as standard input, while "-x" is refused
    // as an unknown option; a file of that name can be given as "./-x". The count is compared
    // first, so argv[1] is read only when it exists.
    if (argc != 2 || (argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::fprintf(stderr, "%s: usage: %s FILE (see %s --help)\n", ProgramName, ProgramName,
                     ProgramName);
        return 2;
    }
    const char* path = argv[1];

    // All processors are read although one is reported, so an error in the last of them still
    // refuses the file.
    const ReadResult result = read_machine_dump_file(path, machine_dump);
    if (result.status != ReadStatus::Ok) {
        char message[ReadFailureBytes];
        format_read_failure(message, sizeof message, path, result);
        std::fprintf(stderr, "%s: %s\n", ProgramName, message);
        return 2;
    }
    // Has to come after the status check, because a failed read leaves no processor and this would
    // then copy zero records.
    first_processor(machine_dump, dump);

    // Only the records and their count are handed over. The XCR0, tile and shadow stack values
    // that first_processor also set in dump are not passed on, so a header's xcr0= does not reach
    // the snapshot by this call.
    snapshot.RefreshFrom(dump.entries, dump.count);
    // The strings come from a file, not from a processor: escaped.
    quorix::PrintReport(snapshot, quorix::StdoutSink, quorix::ProcessorTexts::Escaped);
    // Called after the last print, since standard output may be buffered and a full disk can show
    // up only when the rest is written out. The 0 is the status for a run that went well.
    return quorix::finish_output(ProgramName, 0);
}
