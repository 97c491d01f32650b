// quorix: which instruction sets and which x86-64 level a program may use
// here, or on the processor that a recorded dump describes.
//
//   quorix                      a short summary
//   quorix --json               the whole snapshot as one JSON object
//   quorix --check NAME...      exit 0 when every name is usable, 1 when not
//                               (-v, --verbose: why not, on standard error)
//   quorix --file DUMP ...      the same answers for a recorded dump
//   quorix --topology           every logical processor: counts, core types,
//                               caches and what differs between processors
//   quorix --dump               every logical processor's records, a dump that
//                               --file reads back
//   quorix --diff A [B]         what differs between two dumps, or a dump and
//                               this machine (exit 0 none, 1 some)
//   quorix --decode             every leaf and sub-leaf, decoded field by field
#include <cstdio>
#include <cstring>

#include "baseline.h"
#include "check_names.h"
#include "diff_inputs.h"
#include "decode_view.h"
#include "dump_file.h"
#include "fleet.h"
#include "host_diff.h"
#include "identity_lines.h"
#include "line_block.h"
#include "live_dump.h"
#include "live_leaves.h"
#include "machine.h"
#include "machine_dump.h"
#include "march.h"
#include "march_of_uarch.h"
#include "microarchitecture.h"
#include "nfd.h"
#include "output_check.h"
#include "quorix.h"
#include "quorix/quorix_version.h"
#include "snapshot_view.h"
#include "mitigations.h"
#include "summary.h"
#include "topology_svg.h"
#include "topology_writers.h"
#include "visit_threads.h"

namespace {

// Prefix of the messages on standard error, and the name handed to finish_output.
constexpr const char* ProgramName = "quorix";

void print_help() {
    std::fputs(
        "Usage: quorix [--file DUMP] [--topology] [--json]\n"
        "       quorix [--file DUMP] --topology --svg\n"
        "       quorix [--file DUMP] --check [--verbose] NAME...\n"
        "       quorix [--file DUMP] [--march] [--mtune] [--gcc N | --clang N]\n"
        "       quorix [--file DUMP] --nfd\n"
        "       quorix --baseline INPUT... [--json | --check NAME... | --march | --html]\n"
        "       quorix [--file DUMP] --speculation [--json]\n"
        "       quorix --dump\n"
        "       quorix --diff DUMP [DUMP] [--json] [--gcc N]\n"
        "       quorix [--file DUMP] --decode [--all] [--json]\n"
        "       quorix --list\n"
        "       quorix [--file DUMP] --topology --list [--json]\n"
        "       quorix --help | --version\n"
        "\n"
        "Tells which instruction sets and which x86-64 microarchitecture level a\n"
        "program may use on this processor: those the hardware reports and the\n"
        "operating system has enabled the register state of (XCR0; on Linux, for\n"
        "AMX, the kernel's permission).\n"
        "\n"
        "  (no option)         a short summary: vendor, brand, family, model and\n"
        "                      stepping, the clock speeds (each with its source)\n"
        "                      and address sizes, the x86-64 level, then the sets\n"
        "                      by family, with those the system does not let a\n"
        "                      program use, and why\n"
        "  --json              the same and every CPUID record as one JSON object\n"
        "  --check NAME...     prints nothing; exit status 0 when every NAME is\n"
        "                      usable, 1 when one is not. NAME is any name that\n"
        "                      GCC's __builtin_cpu_supports takes: a set (sse4.2,\n"
        "                      avx2, avx512f, adx, amx-tile, ...), x86-64,\n"
        "                      x86-64-v2, x86-64-v3, x86-64-v4, or avx10.1,\n"
        "                      avx10.1-256, avx10.1-512, avx10.2; or a set's flag\n"
        "                      in /proc/cpuinfo (pni, sse4_2, avx512_vnni, ...)\n"
        "  -v, --verbose       with --check, before, among or after the names: a\n"
        "                      line on standard error for each NAME that is not\n"
        "                      usable, saying why\n"
        "  --list              the names that --check takes, one a line: the sets,\n"
        "                      each with its Linux flags after it (sse3 (pni)),\n"
        "                      the x86-64 levels, the AVX10 names; with --topology,\n"
        "                      a line per logical processor, as lscpu -e: number,\n"
        "                      package, die, core, thread, core kind (P, E, LP-E),\n"
        "                      cache instances (L1d:L1i:L2:L3), NUMA node, online,\n"
        "                      allowed (- unknown); with --json, a JSON array\n"
        "  --topology          the whole machine instead: every logical processor\n"
        "                      the process may run on, each visited in turn, in\n"
        "                      brief: packages, dies, cores and threads, the core\n"
        "                      types of a hybrid processor, the NUMA nodes, the\n"
        "                      caches and the processors that share each, the\n"
        "                      sets, levels and CPUID leaves that differ between\n"
        "                      processors, those not visited, and the operating\n"
        "                      system's limit of processor time (a cgroup's);\n"
        "                      with --json, the JSON object with a last member,\n"
        "                      \"topology\"\n"
        "  --svg               with --topology, a picture of the machine instead: a\n"
        "                      self-contained SVG of nested boxes, packages, dies,\n"
        "                      the shared caches (level, size, ways), cores (their\n"
        "                      kinds in colours) and logical processors (number,\n"
        "                      APIC ID), those whose usable sets differ from the\n"
        "                      first's marked\n"
        "  --march             prints the -march option a build may pass here\n"
        "                      (-march=znver4): the microarchitecture's own name\n"
        "                      where GCC N knows it and every instruction set it\n"
        "                      lets GCC emit is usable here, else the vendor's\n"
        "                      widest name that is, else x86-64-v4 .. x86-64;\n"
        "                      never a name without a set of the usable x86-64\n"
        "                      level (the level answers instead). Without long\n"
        "                      mode, the name for 32-bit code (-m32): pentium4,\n"
        "                      athlon-xp, c3-2, ... else i686, i586 or i486\n"
        "  --gcc N             with --march or --mtune, for GCC N, ",
        stdout);
    // The GCC range is the -march table's (two digits each: the layout holds).
    std::printf("%d to %d (N.M\n", quorix::MarchOldestGcc, quorix::MarchNewestGcc);
    std::fputs(
        "                      and N.M.P for a point release, 14.2; N alone is\n"
        "                      its first release, N.1); without it, a name that\n"
        "                      GCC ",
        stdout);
    std::printf("%d to %d all take\n", quorix::MarchOldestGcc, quorix::MarchNewestGcc);
    std::fputs(
        "  --clang N           with --march, for Clang N (14 to 19) instead\n"
        "  --mtune             prints the -mtune option (-mtune=znver4): the\n"
        "                      microarchitecture's own name where the compiler\n"
        "                      knows it, else the name of its line that --march\n"
        "                      stands for, else generic (intel for an Intel\n"
        "                      processor with GCC); with --march, on the same\n"
        "                      line after it\n"
        "  --nfd               a feature file for Kubernetes node-feature-discovery's\n"
        "                      local source, one label a line: quorix.x86-64-level,\n"
        "                      quorix.avx10, quorix.march (as --march answers),\n"
        "                      quorix.uarch, quorix.hybrid, and quorix.isa.SET=true\n"
        "                      for each usable set; what a dump cannot tell is left\n"
        "                      out\n"
        "  --speculation       the controls of speculative execution that CPUID\n"
        "                      reports (IBRS, STIBP, SSBD, MD_CLEAR, ...; each\n"
        "                      with its vendor and its bit), beside the kernel's\n"
        "                      verdict on each vulnerability as lscpu shows it\n"
        "                      (Linux: /sys/devices/system/cpu/vulnerabilities;\n"
        "                      none for a dump); with --json, one JSON object\n"
        "  --dump              writes the records of every logical processor to\n"
        "                      standard output, with XCR0 and the AMX permission:\n"
        "                      a dump that --file reads back to the same answers,\n"
        "                      in the layout of cpuid -r (cpuid -f reads it)\n"
        "  -f, --file DUMP     answer for the processor that DUMP records (the\n"
        "                      formats quorixreplay reads, and the JSON of --json;\n"
        "                      - reads standard input): XCR0 and the AMX permission\n"
        "                      are the JSON's, else XCR0 is the dump's leaf 0xD\n"
        "                      sub-leaf 0 EDX:EAX and the permission counts as\n"
        "                      grantable; what the dump cannot hold (a saved report\n"
        "                      has no leaf 7 sub-leaf 1) is answered as unknown;\n"
        "                      with --topology, for the processors it records\n"
        "  --baseline INPUT... the answers true on every logical processor of\n"
        "                      every host given: the level, AVX10, the -march\n"
        "                      (--gcc N or --clang N for one compiler), the sets\n"
        "                      usable everywhere, those some hosts lack or cannot\n"
        "                      tell (how many, and the first few by file and\n"
        "                      processor), the hosts split by their own level and\n"
        "                      -march with a target_clones attribute for the\n"
        "                      larger groups; with --json, a baseline that is an\n"
        "                      INPUT again; with --check or --march, the answer\n"
        "                      over the fleet (2 where a host cannot tell). An\n"
        "                      INPUT is a dump (every processor of it), a\n"
        "                      baseline's JSON, - (standard input) or @LIST (a\n"
        "                      file naming one INPUT a line); a bad one exits 2\n"
        "  --html              with --baseline, one self-contained HTML page: the\n"
        "                      answers, the split as bars, a row for each distinct\n"
        "                      pattern of the hosts' answers (grouped by level and\n"
        "                      -march; identical hosts one row with their count),\n"
        "                      each set a column (U usable, W withheld by the\n"
        "                      system, - absent, ? unknown), each row linked to\n"
        "                      what it has beyond the baseline\n"
        "  --diff A [B]        what differs between the machines that dumps A and\n"
        "                      B record (every processor of each; - reads standard\n"
        "                      input; or a baseline's JSON, whose sets, levels and\n"
        "                      -march compare), or with A alone between A and this\n"
        "                      machine: vendor, microarchitecture, signature,\n"
        "                      brand and hypervisor; the usable sets, and why each\n"
        "                      differs;\n"
        "                      the x86-64 level, AVX10 and -march (--gcc N); the\n"
        "                      packages, cores, threads, core kinds and caches;\n"
        "                      then the CPUID registers, APIC IDs left out, each\n"
        "                      value with the processors that hold it. A line an\n"
        "                      item: its name, a's value, b's value; one line\n"
        "                      where nothing differs. Exit status 0 the same, 1\n"
        "                      different, 2 an unreadable dump; with --json, one\n"
        "                      JSON object\n"
        "  --decode            every leaf and sub-leaf the processor reports,\n"
        "                      decoded field by field: a heading per leaf with its\n"
        "                      four registers, then each field's name, bits, value\n"
        "                      and meaning, and the reserved bits that are set; a\n"
        "                      leaf without a table shows its registers alone;\n"
        "                      with --file, the dump's records as recorded; with\n"
        "                      --json, one JSON object\n"
        "  --all               with --decode, every logical processor: the first\n"
        "                      whole, then each other's leaves that differ from\n"
        "                      the first's, APIC IDs left out\n"
        "  --help, --version\n"
        "\n"
        "A value follows its option or an '=': --file DUMP or --file=DUMP, --gcc 14\n"
        "or --gcc=14. Each option may be given once.\n"
        "\n"
        "Exit status: 0; 1 when a checked name is not usable or the output cannot\n"
        "be written; 2 for bad arguments, an unknown name, an unreadable dump, or a\n"
        "checked name, --march or --mtune that the dump cannot tell (and no checked\n"
        "name that is not usable).\n",
        stdout);
}

// Returns the exit status 2 besides printing, so that a parser can return the call itself: a
// status other than 0 ends parse, and main passes it on.
int usage_error(const char* what, const char* detail) {
    std::fprintf(stderr, "%s: %s%s (see quorix --help)\n", ProgramName, what, detail);
    return 2;
}

// What the program answers: the summary unless an option chooses another.
// Help and Version answer before any other option is read.
enum class Mode { Summary, Json, Check, Help, Version };

// Without --gcc, --march answers with a name that every GCC of the table
// takes and that is safe with each.
constexpr quorix::Compiler DefaultGcc = quorix::EveryGcc;

struct Options {
    Mode mode = Mode::Summary;
    bool march = false;
    bool mtune = false;
    quorix::Compiler gcc = DefaultGcc;
    bool gcc_given = false;
    quorix::Compiler clang = quorix::clang_release(quorix::ClangNewest);
    bool clang_given = false;
    bool topology = false;
    bool svg = false;
    bool html = false;
    const char* file = nullptr;
    bool dump = false;
    bool nfd = false;
    bool speculation = false;
    bool list = false;
    const char* const* names = nullptr;
    int name_count = 0;
    bool verbose = false;
    bool baseline = false;
    bool diff = false;
    const char* const* inputs = nullptr;
    int input_count = 0;
    bool decode = false;
    bool all = false;
};

// A flag: false, after the error, where it was given before.
bool set_once(bool& flag, const char* arg) {
    if (flag) {
        usage_error(arg, " given twice");
        return false;
    }
    flag = true;
    return true;
}

// The value of an option that takes one: after its '=' (--gcc=14, as GNU
// programs take long options), else the next argument; null where none.
const char* option_value(int argc, char** argv, int& i, const char* name) {
    const char* arg = argv[i];
    const std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) == 0 && arg[length] == '=')
        return arg[length + 1] != '\0' ? arg + length + 1 : nullptr;
    return i + 1 < argc ? argv[++i] : nullptr;
}

// Whether arg is the option name, alone or with its value after '='.
bool is_option(const char* arg, const char* name) {
    const std::size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=');
}

// --file DUMP, -f DUMP, --file=DUMP.
int take_file(const char* path, Options& options) {
    if (options.file != nullptr) return usage_error("more than one dump file", "");
    options.file = path;
    return 0;
}

// A release "14", "14.2" or "14.2.0" (as gcc -dumpfullversion prints it):
// false where the text is none. A major alone is its first release, N.1;
// the patch level changes no name.
bool parse_release(const char* text, quorix::Version& release) {
    int parts[3] = {0, 1, 0};
    int count = 0;
    const char* p = text;
    while (count < 3) {
        if (*p < '0' || *p > '9') return false;
        int value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (value > 100) return false;
            value = value * 10 + (*p - '0');
        }
        parts[count++] = value;
        if (*p == '\0') break;
        if (*p != '.' || count == 3) return false;
        ++p;
    }
    release = quorix::Version{parts[0], parts[1]};
    return true;
}

// --gcc N[.M]: a GCC release of the -march table.
int take_gcc(const char* text, Options& options) {
    quorix::Version release;
    if (!parse_release(text, release))
        return usage_error("--gcc takes a GCC version (14, 14.2 or 14.2.0): ", text);
    if (release.major < quorix::MarchOldestGcc || release.major > quorix::MarchNewestGcc) {
        char covers[64];
        std::snprintf(covers, sizeof covers, "--gcc: the -march table covers GCC %d to %d, not ",
                      quorix::MarchOldestGcc, quorix::MarchNewestGcc);
        return usage_error(covers, text);
    }
    options.gcc = quorix::gcc_release(release.major, release.minor);
    return 0;
}

// --clang N[.M]: a Clang release of its -march table ("19", "19.1.7").
int take_clang(const char* text, Options& options) {
    quorix::Version release;
    if (!parse_release(text, release))
        return usage_error("--clang takes a Clang version (19, 19.1 or 19.1.7): ", text);
    if (release.major < quorix::ClangOldest || release.major > quorix::ClangNewest)
        return usage_error("--clang: the -march table covers Clang 14 to 19, not ", text);
    options.clang = quorix::clang_release(release.major, release.minor);
    return 0;
}

// What an option takes after its name: nothing, a value (after the name
// or its '=', after a short name the next argument only), the names that
// follow it, or the inputs that follow it (files, "-", "@LIST").
enum class Takes { Nothing, Value, Names, Inputs };

struct OptionRow {
    const char* name;
    const char* short_name;  // null where it has none
    Takes takes;
    Mode mode;  // the mode it chooses; Summary where it chooses none
    // The flag it sets; for a value option, the flag that says it was
    // given, set once its value is taken (null where the taker refuses a
    // second one itself, as --file does with its own words).
    bool Options::*flag;
    const char* value_name;  // "a GCC version": what a value option needs
    int (*take)(const char* value, Options& options);
};

// Every option of the program. Each may be given once.
constexpr OptionRow OptionTable[] = {
    {"--json", nullptr, Takes::Nothing, Mode::Json, nullptr, nullptr, nullptr},
    {"--check", nullptr, Takes::Names, Mode::Check, nullptr, nullptr, nullptr},
    {"--verbose", "-v", Takes::Nothing, Mode::Summary, &Options::verbose, nullptr, nullptr},
    {"--list", nullptr, Takes::Nothing, Mode::Summary, &Options::list, nullptr, nullptr},
    {"--topology", nullptr, Takes::Nothing, Mode::Summary, &Options::topology, nullptr, nullptr},
    {"--svg", nullptr, Takes::Nothing, Mode::Summary, &Options::svg, nullptr, nullptr},
    {"--html", nullptr, Takes::Nothing, Mode::Summary, &Options::html, nullptr, nullptr},
    {"--march", nullptr, Takes::Nothing, Mode::Summary, &Options::march, nullptr, nullptr},
    {"--mtune", nullptr, Takes::Nothing, Mode::Summary, &Options::mtune, nullptr, nullptr},
    {"--gcc", nullptr, Takes::Value, Mode::Summary, &Options::gcc_given, "a GCC version", take_gcc},
    {"--clang", nullptr, Takes::Value, Mode::Summary, &Options::clang_given, "a Clang version", take_clang},
    {"--file", "-f", Takes::Value, Mode::Summary, nullptr, "a file name", take_file},
    {"--dump", nullptr, Takes::Nothing, Mode::Summary, &Options::dump, nullptr, nullptr},
    {"--nfd", nullptr, Takes::Nothing, Mode::Summary, &Options::nfd, nullptr, nullptr},
    {"--speculation", nullptr, Takes::Nothing, Mode::Summary, &Options::speculation, nullptr, nullptr},
    {"--baseline", nullptr, Takes::Inputs, Mode::Summary, &Options::baseline, nullptr, nullptr},
    {"--diff", nullptr, Takes::Inputs, Mode::Summary, &Options::diff, nullptr, nullptr},
    {"--decode", nullptr, Takes::Nothing, Mode::Summary, &Options::decode, nullptr, nullptr},
    {"--all", nullptr, Takes::Nothing, Mode::Summary, &Options::all, nullptr, nullptr},
    {"--help", "-h", Takes::Nothing, Mode::Help, nullptr, nullptr, nullptr},
    {"--version", nullptr, Takes::Nothing, Mode::Version, nullptr, nullptr, nullptr},
};

// A value option has its taker and chooses no mode; any other sets one
// mode or one flag; the names follow --check alone.
constexpr bool rows_complete() {
    for (const OptionRow& row : OptionTable) {
        const bool taker = row.take != nullptr && row.value_name != nullptr;
        const bool mode = row.mode != Mode::Summary;
        if (row.takes == Takes::Value ? !taker || mode : taker || mode == (row.flag != nullptr)) return false;
        if ((row.takes == Takes::Names) != (row.mode == Mode::Check)) return false;
    }
    return true;
}
static_assert(rows_complete(), "an option takes its value, or sets one mode or one flag");

// The row of an argument: the name alone or a short name, or for a value
// option its name and '='; null where none is.
const OptionRow* option_of(const char* arg) {
    for (const OptionRow& row : OptionTable) {
        if (row.short_name != nullptr && std::strcmp(arg, row.short_name) == 0) return &row;
        if (row.takes == Takes::Value ? is_option(arg, row.name) : std::strcmp(arg, row.name) == 0) return &row;
    }
    return nullptr;
}

bool is_verbose(const char* arg) {
    const OptionRow* row = option_of(arg);
    return row != nullptr && row->flag == &Options::verbose;
}

int choose_mode(Mode mode, const char* arg, Options& options) {
    if (options.mode == mode) return usage_error(arg, " given twice");
    if (options.mode != Mode::Summary) return usage_error("--json and --check exclude each other", "");
    options.mode = mode;
    return 0;
}

// The names after --check, with --verbose before, among or after them:
// gathered at the front of their stretch of argv, as GNU getopt permutes
// arguments.
int take_names(int argc, char** argv, int& i, Options& options) {
    char** names = argv + i + 1;
    while (i + 1 < argc && (is_verbose(argv[i + 1]) || argv[i + 1][0] != '-')) {
        const char* next = argv[++i];
        if (!is_verbose(next)) {
            names[options.name_count++] = argv[i];
        } else if (!set_once(options.verbose, next)) {
            return 2;
        }
    }
    options.names = names;
    if (options.name_count == 0) return usage_error("--check needs at least one name", "");
    return 0;
}

// The inputs after --baseline or --diff (option): every argument up to the
// next option ("-" is standard input, not an option).
int take_inputs(int argc, char** argv, int& i, Options& options, const char* option) {
    options.inputs = argv + i + 1;
    while (i + 1 < argc && (argv[i + 1][0] != '-' || std::strcmp(argv[i + 1], "-") == 0)) {
        ++i;
        ++options.input_count;
    }
    if (options.input_count == 0) return usage_error(option, " needs at least one input");
    return 0;
}

// argv[i], an option of the row, and what it takes after it.
int take_option(const OptionRow& row, int argc, char** argv, int& i, Options& options) {
    const char* arg = argv[i];
    if (row.takes == Takes::Value) {
        const bool short_name = row.short_name != nullptr && std::strcmp(arg, row.short_name) == 0;
        const char* name = short_name ? row.short_name : row.name;
        if (row.flag != nullptr && options.*row.flag) return usage_error(name, " given twice");
        const char* value = option_value(argc, argv, i, name);
        if (value == nullptr) {
            std::fprintf(stderr, "%s: %s needs %s (see quorix --help)\n", ProgramName, name, row.value_name);
            return 2;
        }
        if (const int status = row.take(value, options); status != 0) return status;
        if (row.flag != nullptr) options.*row.flag = true;
        return 0;
    }
    if (row.takes == Takes::Inputs)
        return set_once(options.*row.flag, arg) ? take_inputs(argc, argv, i, options, row.name) : 2;
    if (row.flag != nullptr) return set_once(options.*row.flag, arg) ? 0 : 2;
    if (const int status = choose_mode(row.mode, arg, options); status != 0) return status;
    return row.takes == Takes::Names ? take_names(argc, argv, i, options) : 0;
}

// A name that --check does not take, with the one it most likely means.
int unknown_name(const char* name) {
    if (const char* meant = quorix::meant_check_name(name))
        std::fprintf(stderr, "%s: unknown set or level: %s: did you mean %s? (see quorix --list)\n",
                     ProgramName, name, meant);
    else
        std::fprintf(stderr, "%s: unknown set or level: %s (see quorix --list)\n", ProgramName, name);
    return 2;
}

// What goes with what, once every argument is read.
// The views beside the answers: the decoded leaves, the speculation
// controls and the pictures.
int check_view_combination(const Options& options) {
    if (options.decode && (options.mode == Mode::Check || options.topology || options.dump || options.list ||
                           options.march || options.mtune || options.nfd || options.baseline || options.diff ||
                           options.gcc_given || options.clang_given))
        return usage_error("--decode goes alone, or with --file, --json and --all", "");
    if (options.all && !options.decode) return usage_error("--all goes with --decode", "");
    if (options.speculation && (options.mode == Mode::Check || options.topology || options.dump || options.list ||
                                options.march || options.mtune || options.nfd || options.baseline ||
                                options.diff || options.gcc_given || options.clang_given))
        return usage_error("--speculation goes alone, or with --file and --json", "");
    if (options.html && (!options.baseline || options.mode != Mode::Summary || options.march))
        return usage_error("--html goes with --baseline, and --gcc or --clang", "");
    if (options.svg && (!options.topology || options.mode != Mode::Summary))
        return usage_error("--svg goes with --topology, and --file", "");
    return 0;
}

int check_combination(const Options& options) {
    if (const int status = check_view_combination(options); status != 0) return status;
    if (options.mtune && (options.mode != Mode::Summary || options.topology || options.dump || options.list))
        return usage_error("--mtune goes alone, or with --march, --file and --gcc", "");
    if (options.verbose && options.mode != Mode::Check) return usage_error("--verbose goes with --check", "");
    if (options.topology && options.mode == Mode::Check)
        return usage_error("--topology and --check exclude each other", "");
    if (options.dump && (options.mode != Mode::Summary || options.topology || options.file != nullptr ||
                         options.march || options.list))
        return usage_error("--dump goes alone", "");
    if (options.list && !options.topology &&
        (options.mode != Mode::Summary || options.file != nullptr || options.march || options.gcc_given ||
         options.clang_given))
        return usage_error("--list goes alone, or with --topology", "");
    if (options.list && options.svg) return usage_error("--list and --svg exclude each other", "");
    if (options.march && (options.mode != Mode::Summary || options.topology))
        return usage_error("--march goes alone, or with --file and --gcc or --clang", "");
    if (options.baseline && (options.topology || options.file != nullptr || options.dump || options.list ||
                             options.mtune || options.nfd))
        return usage_error("--baseline goes alone, or with --json, --check, --march and --gcc or --clang", "");
    if (options.diff && (options.mode == Mode::Check || options.topology || options.file != nullptr ||
                         options.march || options.mtune || options.dump || options.list || options.nfd ||
                         options.baseline || options.clang_given))
        return usage_error("--diff goes alone, or with --json and --gcc", "");
    if (options.diff && options.input_count > 2) return usage_error("--diff takes one or two inputs", "");
    if (options.gcc_given && !options.march && !options.mtune && !options.baseline && !options.diff)
        return usage_error("--gcc goes with --march, --mtune, --baseline or --diff", "");
    if (options.clang_given && !options.march && !options.mtune && !options.baseline)
        return usage_error("--clang goes with --march, --mtune or --baseline", "");
    if (options.clang_given && options.gcc_given) return usage_error("--gcc and --clang exclude each other", "");
    if (options.nfd && (options.mode != Mode::Summary || options.topology || options.dump || options.list ||
                        options.march || options.mtune))
        return usage_error("--nfd goes alone, or with --file", "");
    for (int i = 0; i < options.name_count; ++i)
        if (!quorix::known_check_name(options.names[i])) return unknown_name(options.names[i]);
    return 0;
}

// The names after --check stand together (--verbose may come among them);
// options may come before or after. Every option may be given once.
int parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const OptionRow* row = option_of(argv[i]);
        if (row == nullptr) return usage_error("unknown argument: ", argv[i]);
        if (const int status = take_option(*row, argc, argv, i, options); status != 0) return status;
    }
    return check_combination(options);
}

// --list: every name that --check takes, one a line, a set with its flags
// in /proc/cpuinfo where Linux spells it otherwise ("sse3 (pni)"), written
// as the other answers are (a failed write keeps its reason for
// finish_output).
int write_check_names() {
    {
        quorix::LineBlock out(quorix::Sink{quorix::write_standard_output, nullptr});
        for (int i = 0; quorix::check_name(i) != nullptr; ++i) {
            out.text(quorix::check_name(i));
            const char* between = " (";
            for (int flag = i < quorix::IsaSetCount ? quorix::next_linux_flag(i, -1) : -1; flag >= 0;
                 flag = quorix::next_linux_flag(i, flag), between = ", ")
                out.text(between).text(quorix::LinuxFlagNames[flag].flag);
            out.text(between[0] == ',' ? ")\n" : "\n");
        }
    }
    return quorix::finish_output(ProgramName, 0);
}

quorix::QUORIX snapshot;
quorix::replay::ProcessorRecording dump;
// The machine that --file records (about 1.7 MB, as the live one).
quorix::Machine recorded_machine;

// The first parameter is the sink's context, which this writer does not need; the sink is built
// with null for it.
void write_to_stderr(void*, const char* bytes, std::size_t size) { std::fwrite(bytes, 1, size, stderr); }

// Exit status of --check: 0 usable, 1 not, 2 where a dump cannot tell (each
// such name says why on standard error).
// With --topology, machine is the machine to answer for.
// The picture's boxes, one room for every view (zeros in static storage).
quorix::PictureRoom& picture_room() {
    static quorix::PictureRoom room;
    return room;
}

template <class View>
int answer(const Options& options, View& view, const quorix::Gaps& gaps,
           const quorix::Machine* machine = nullptr) {
    if (options.mode == Mode::Check) {
        quorix::LineBlock errors(quorix::Sink{write_to_stderr, nullptr});
        const quorix::CheckAnswer check = quorix::AllUsable(view, options.names, options.name_count,
                                                            options.verbose ? &errors : nullptr, gaps, &errors);
        switch (check) {
            case quorix::CheckAnswer::Usable: return 0;
            case quorix::CheckAnswer::NotUsable: return 1;
            case quorix::CheckAnswer::Unknown: return 2;
        }
        return 2;
    }
    quorix::LineBlock out;
    // A recording's clocks are its registers' alone; the live ones have the
    // system's figures beside them. The machine's own answers read none.
    const quorix::ClockContext clocks =
        options.file != nullptr ? quorix::recorded_clock_context(dump.entries, dump.count)
        : machine != nullptr && (options.mode != Mode::Json || options.list) ? quorix::ClockContext{}
                                                                             : quorix::live_clock_context();
    if (machine != nullptr && options.svg) {
        quorix::PictureRoom& room = picture_room();
        const quorix::text_layout::Phrase title = quorix::PictureTitle(view, gaps);
        char heading[sizeof title.text + 1];
        std::memcpy(heading, title.text, title.size);
        heading[title.size] = '\0';
        quorix::WriteTopologySvg(out, *machine, heading, room);
    } else if (machine != nullptr && options.list && options.mode == Mode::Json)
        quorix::WriteTopologyListJson(out, *machine, options.file == nullptr);
    else if (machine != nullptr && options.list)
        quorix::WriteTopologyList(out, *machine, options.file == nullptr);
    else if (machine != nullptr && options.mode == Mode::Json)
        quorix::WriteJson(out, snapshot, *machine, gaps, clocks);
    else if (machine != nullptr)
        quorix::WriteTopology(out, *machine);
    else if (options.mode == Mode::Json)
        quorix::WriteJson(out, snapshot, gaps, clocks);
    else
        quorix::WriteSummary(out, view, gaps, clocks);
    return 0;
}

// What the dump cannot tell although its processor has it.
quorix::Gaps gaps_of(const quorix::replay::ProcessorRecording& recorded) {
    quorix::Gaps gaps;
    gaps.lacks_leaf = [](const void* dump, std::uint32_t leaf, std::uint32_t subleaf) {
        return quorix::replay::undecidable(*static_cast<const quorix::replay::ProcessorRecording*>(dump), leaf, subleaf);
    };
    gaps.recording = &recorded;
    return gaps;
}

// Every processor of the dump, whatever the mode, so that every mode gives
// one verdict on a file: with --topology the machine of them; the first as
// the one dump of the other answers (read once, so that standard input
// serves).
// Local statics: built on the first --file alone, so that no other run's
// start-up writes their 1024 entries.
quorix::replay::ReadResult read_machine(const char* path, bool topology) {
    static quorix::replay::MachineRecording machine_dump;
    static quorix::RecordedProcessor recorded_processors[quorix::MachineCapacity];
    const quorix::replay::ReadResult read = quorix::replay::read_machine_dump_file(path, machine_dump);
    if (read.status != quorix::replay::ReadStatus::Ok) return read;
    quorix::replay::first_processor(machine_dump, dump);
    if (!topology) return read;
    const int count =
        quorix::replay::recorded_processors(machine_dump, recorded_processors, quorix::MachineCapacity);
    recorded_machine.RefreshFrom(recorded_processors, count, machine_dump.processors_in_file);
    return read;
}

// The dump of --file into the snapshot (with --topology, every processor of
// it into the recorded machine); false, after the reason on standard error,
// when it cannot be read.
bool read_file(const Options& options) {
    const quorix::replay::ReadResult read = read_machine(options.file, options.topology);
    if (read.status != quorix::replay::ReadStatus::Ok) {
        char message[quorix::replay::ReadFailureBytes];
        quorix::replay::format_read_failure(message, sizeof message, options.file, read);
        std::fprintf(stderr, "%s: %s\n", ProgramName, message);
        return false;
    }
    snapshot.RefreshFrom(dump.entries, dump.count, quorix::replay::recorded_system(dump));
    return true;
}

// One short line, written at once: stdio's first write would allocate its
// buffer, which costs a one-line answer more than its CPUIDs.
void write_line(const char* first, const char* second) {
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%s%s\n", first, second);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof line) {
        quorix::write_standard_output(nullptr, line, static_cast<std::size_t>(length));
    } else {
        std::fputs(first, stdout);
        std::fputs(second, stdout);
        std::fputc('\n', stdout);
    }
}

// --march: "-march=NAME" for the processor, or the dump's first; the
// fewest CPUIDs live (the leaves its sets read).
// A dump that lacks a leaf the name reads: exit status 2 and why.
template <class View>
int print_march(View& view, const quorix::Compiler& compiler, const quorix::Gaps& gaps, const Options& options) {
    const char* name = nullptr;
    if (options.march) {
        const quorix::Watched<const char*> march = quorix::march_for(view, compiler, gaps);
        if (march.unknown) {
            quorix::LineBlock errors(quorix::Sink{write_to_stderr, nullptr});
            errors.text(ProgramName).text(": --march: unknown: ");
            quorix::Gaps::why(errors, march.lacking);
            errors.character('\n');
            return 2;
        }
        name = march.value;
        if (name == nullptr) {
            std::fprintf(stderr, "%s: no -march of x86-64 is usable here\n", ProgramName);
            return 1;
        }
    }
    const char* tune = nullptr;
    if (options.mtune) {
        const quorix::Watched<const char*> mtune = quorix::mtune_for(view, compiler, gaps);
        if (mtune.unknown) {
            quorix::LineBlock errors(quorix::Sink{write_to_stderr, nullptr});
            errors.text(ProgramName).text(": --mtune: unknown: ");
            quorix::Gaps::why(errors, mtune.lacking);
            errors.character('\n');
            return 2;
        }
        tune = mtune.value;
    }
    // "-march=NAME", "-mtune=NAME" or both on one line, as a build passes them.
    char line[96];
    std::snprintf(line, sizeof line, "%s%s%s%s%s", name != nullptr ? "-march=" : "", name != nullptr ? name : "",
                  name != nullptr && tune != nullptr ? " " : "", tune != nullptr ? "-mtune=" : "",
                  tune != nullptr ? tune : "");
    write_line(line, "");
    return 0;
}

int answer_march(const Options& options) {
    const quorix::Compiler compiler = options.clang_given ? options.clang : options.gcc;
    int status = 0;
    if (options.file != nullptr) {
        if (!read_file(options)) return 2;
        quorix::SnapshotView view{snapshot};
        status = print_march(view, compiler, gaps_of(dump), options);
    } else {
        quorix::LiveLeaves live;
        status = print_march(live, compiler, quorix::Gaps{}, options);
    }
    return quorix::finish_output(ProgramName, status);
}

// --baseline: the answers true on every processor of every input.
int answer_baseline(const Options& options) {
    quorix::fleet::BaselineRequest request{};
    request.inputs = options.inputs;
    request.input_count = options.input_count;
    request.answer = options.mode == Mode::Check  ? quorix::fleet::BaselineAnswer::Check
                     : options.mode == Mode::Json ? quorix::fleet::BaselineAnswer::Json
                     : options.march              ? quorix::fleet::BaselineAnswer::March
                     : options.html               ? quorix::fleet::BaselineAnswer::Html
                                                  : quorix::fleet::BaselineAnswer::Summary;
    request.names = options.names;
    request.name_count = options.name_count;
    request.verbose = options.verbose;
    request.compiler = options.clang_given ? options.clang : options.gcc;
    return quorix::finish_output(ProgramName, quorix::fleet::RunBaseline(ProgramName, request));
}

// --diff A [B]: B this machine where it is not given, its processors
// visited as --topology visits them and its records those --dump writes.
int answer_diff(const Options& options) {
    static quorix::diff::Side sides[2];
    const char* const* inputs = options.inputs;
    const bool standard_input[2] = {
        std::strcmp(inputs[0], quorix::replay::StandardInputName) == 0,
        options.input_count == 2 && std::strcmp(inputs[1], quorix::replay::StandardInputName) == 0};
    if (standard_input[0] && standard_input[1])
        return usage_error("--diff: standard input serves one side, not both", "");
    for (int s = 0; s < options.input_count; ++s)
        if (!quorix::diff::ReadSide(ProgramName, s, inputs[s], sides[s])) return 2;
    if (options.input_count == 1) {
        bool whole = true;
        const quorix::replay::ReadResult read = quorix::diff::ReadLiveSide(
            1, quorix::WriteLiveDump, quorix::Machine::Shared(quorix::visit_threads()), sides[1], whole);
        if (read.status != quorix::replay::ReadStatus::Ok || !whole) {
            std::fprintf(stderr, "%s: --diff: this machine's processors could not all be visited again\n",
                         ProgramName);
            return 2;
        }
    }
    bool differ = false;
    {
        quorix::LineBlock out(quorix::Sink{quorix::write_standard_output, nullptr});
        differ = quorix::diff::WriteDiff(out, sides[0], sides[1], options.gcc, options.mode == Mode::Json);
    }
    return quorix::finish_output(ProgramName, differ ? 1 : 0);
}

// --speculation: the controls that CPUID reports, live or of the dump's first
// processor, and the kernel's verdicts where this machine's are asked.
int answer_speculation(const Options& options) {
    static quorix::KernelVerdicts verdicts;  // a page of text for each: off the stack
    quorix::SpeculationAnswers answers;
    if (options.file != nullptr) {
        if (!read_file(options)) return 2;
        quorix::RecordsView view{dump.entries, dump.count};
        answers = quorix::speculation_answers(view, gaps_of(dump));
        verdicts.source = quorix::VerdictSource::Recording;
        verdicts.count = 0;
    } else {
        quorix::LiveLeaves live;
        answers = quorix::speculation_answers(live, quorix::Gaps{});
        quorix::ReadKernelVerdicts(verdicts);
    }
    {
        quorix::LineBlock out;
        if (options.mode == Mode::Json)
            quorix::WriteSpeculationJson(out, answers, verdicts);
        else
            quorix::WriteSpeculation(out, answers, verdicts);
    }
    return quorix::finish_output(ProgramName, 0);
}

// --dump: every processor that the live machine visited.
int write_dump() {
    if (!quorix::WriteLiveDump(quorix::Sink{quorix::write_standard_output, nullptr})) {
        std::fprintf(stderr, "%s: a processor could not be visited again: the dump is incomplete\n",
                     ProgramName);
        return quorix::finish_output(ProgramName, 1);
    }
    return quorix::finish_output(ProgramName, 0);
}

// The host's answers over every one of its processors, as a fleet of one
// host has them: the level, AVX10, -march and each set's verdict; an
// unknown verdict is not told.
void host_answers(const quorix::fleet::Fleet& host, quorix::NfdAnswers& answers) {
    const quorix::fleet::LevelAnswer level = quorix::fleet::fleet_level(host);
    answers.level = {level.value, !level.unknown};
    const quorix::fleet::LevelAnswer avx10 = quorix::fleet::fleet_avx10(host);
    answers.avx10 = {avx10.value, !avx10.unknown};
    // The fleet takes the widest name usable everywhere, and a name that
    // needs a set the recording cannot tell as not usable: the best name is
    // told only where --march tells it of the first processor (answers.march
    // already). Without an x86-64 name (no long mode) the 32-bit one stays.
    const quorix::fleet::FleetMarch march = quorix::fleet::fleet_march(host, DefaultGcc);
    if (march.unknown)
        answers.march = nullptr;
    else if (answers.march != nullptr && march.row != nullptr)
        answers.march = march.row->name;
    for (int i = 0; i < quorix::IsaSetCount; ++i) {
        const quorix::fleet::Verdict usable = host.names[i].usable;  // check_name(i) is IsaSets[i]
        answers.usable[i] = {usable == quorix::fleet::Verdict::Yes, usable != quorix::fleet::Verdict::Unknown};
    }
}

// --nfd: the feature file of every processor of the dump of --file, or of
// this machine's (a job may run on any); the microarchitecture and the
// hybrid flag, which the processors of a host share, of the first.
int write_nfd(const Options& options) {
    static quorix::replay::MachineRecording recording;
    static quorix::fleet::Fleet host;
    const char* name = options.file != nullptr ? options.file : "this machine";
    bool whole = true;
    const quorix::replay::ReadResult read =
        options.file != nullptr ? quorix::replay::read_machine_dump_file(options.file, recording)
                                : quorix::replay::read_machine_dump_written(quorix::WriteLiveDump, recording, whole);
    if (read.status != quorix::replay::ReadStatus::Ok || !whole) {
        char message[quorix::replay::ReadFailureBytes];
        quorix::replay::format_read_failure(message, sizeof message, name, read);
        std::fprintf(stderr, "%s: %s\n", ProgramName, whole ? message : "a processor could not be visited");
        return 2;
    }
    quorix::replay::first_processor(recording, dump);
    snapshot.RefreshFrom(dump.entries, dump.count, quorix::replay::recorded_system(dump));
    quorix::NfdAnswers answers = quorix::NfdAnswersOf(snapshot, gaps_of(dump));
    quorix::fleet::host_of(recording, name, host);
    host_answers(host, answers);
    {
        quorix::LineBlock out;
        quorix::WriteNfd(out, answers);
    }
    return quorix::finish_output(ProgramName, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version anywhere, whatever else is given; as a value
    // too (--file --help).
    for (int i = 1; i < argc; ++i) {
        const OptionRow* row = option_of(argv[i]);
        if (row != nullptr && row->mode == Mode::Help) {
            print_help();
            return quorix::finish_output(ProgramName, 0);
        }
        if (row != nullptr && row->mode == Mode::Version) {
            write_line("quorix ", QUORIX_VERSION);
            return quorix::finish_output(ProgramName, 0);
        }
    }
    Options options;
    if (const int status = parse(argc, argv, options); status != 0) return status;

    if (options.decode)
        return quorix::RunDecode(ProgramName,
                                 quorix::DecodeOptions{options.file, options.mode == Mode::Json, options.all});
    if (options.baseline) return answer_baseline(options);
    if (options.diff) return answer_diff(options);
    if (options.dump) return write_dump();
    if (options.nfd) return write_nfd(options);
    if (options.speculation) return answer_speculation(options);
    if (options.list && !options.topology) return write_check_names();
    if (options.march || options.mtune) return answer_march(options);

    int status = 0;
    if (options.file != nullptr) {
        if (!read_file(options)) return 2;
        quorix::SnapshotView view{snapshot};
        status = answer(options, view, gaps_of(dump), options.topology ? &recorded_machine : nullptr);
    } else if (options.mode == Mode::Json) {
        // The records need the whole scan; the summary and the checks execute
        // only the leaves they read.
        snapshot.Refresh();
        quorix::SnapshotView view{snapshot};
        status = answer(options, view, quorix::Gaps{}, options.topology ? &quorix::Machine::Shared(quorix::visit_threads()) : nullptr);
    } else {
        quorix::LiveLeaves live;
        status = answer(options, live, quorix::Gaps{}, options.topology ? &quorix::Machine::Shared(quorix::visit_threads()) : nullptr);
    }
    return quorix::finish_output(ProgramName, status);
}
