// quorix --baseline: each input read whole into one buffer, closed, and
// folded into the fleet before the next opens, so that neither memory nor
// open files grow with the inputs; the answer is written once every input
// has read, so that a bad one leaves standard output empty.
#include "baseline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dump_file.h"
#include "host_rows.h"
#include "machine_dump.h"
#include "output_check.h"
#include "summary.h"

namespace quorix::fleet {

namespace {

// One input's bytes: as much as a dump of every processor may hold, and one
// byte more to tell a longer one; a NUL after them for the JSON reader.
constexpr std::size_t InputBytes = replay::MaxMachineDumpBytes + 1;
char input[InputBytes + 1];

// Built on the first --baseline alone: a static of its own with member
// initialisers would be written at every start of the program, whatever it
// answers.
struct State {
    replay::MachineRecording recording;
    Fleet total;
    Fleet one;
    // --html's rows: the distinct patterns of the hosts' answers (about
    // 1 MB, untouched by the other answers).
    HostRows rows;
};
State& state() {
    static State kept;
    return kept;
}

// The longest line of a list of inputs (a path as long as Linux allows).
constexpr std::size_t ListLineBytes = 4096 + 2;

struct Reader {
    const char* program;
    bool standard_input_read = false;
    // Where each input's answers go as a row (--html), else null.
    HostRows* rows = nullptr;
    Compiler compiler = {};
};

void input_error(const Reader& reader, const char* path, int line, const char* what) {
    const char* name = std::strcmp(path, replay::StandardInputName) == 0 ? "standard input" : path;
    if (line > 0)
        std::fprintf(stderr, "%s: %s:%d: %s\n", reader.program, name, line, what);
    else
        std::fprintf(stderr, "%s: %s: %s\n", reader.program, name, what);
}

// The whole file into input; its size, or -1 after the reason.
long read_whole(const Reader& reader, const char* path) {
    std::size_t size = 0;
    const replay::ReadResult read = replay::read_whole_file(path, input, InputBytes, size);
    if (read.status != replay::ReadStatus::Ok) {
        input_error(reader, path, 0, std::strerror(read.error));
        return -1;
    }
    return static_cast<long>(size);
}

// One input, a dump or a baseline, into the total.
bool read_input(Reader& reader, const char* path) {
    if (std::strcmp(path, replay::StandardInputName) == 0) {
        if (reader.standard_input_read) {
            input_error(reader, path, 0, "given twice");
            return false;
        }
        reader.standard_input_read = true;
    }
    const long size = read_whole(reader, path);
    if (size < 0) return false;
    const auto bytes = static_cast<std::size_t>(size);
    input[bytes] = '\0';
    if (is_baseline_json(input, bytes)) {
        BaselineReadError error{};
        if (!ReadBaselineJson(input, bytes, state().one, error)) {
            const char* name = std::strcmp(path, replay::StandardInputName) == 0 ? "standard input" : path;
            if (error.line > 0)
                std::fprintf(stderr, "%s: %s:%d:%d: %s\n", reader.program, name, error.line, error.column, error.what);
            else
                std::fprintf(stderr, "%s: %s: baseline: %s\n", reader.program, name, error.what);
            return false;
        }
    } else {
        const replay::ReadResult read = replay::read_machine_dump(input, bytes, state().recording);
        if (read.status != replay::ReadStatus::Ok) {
            char message[replay::ReadFailureBytes];
            replay::format_read_failure(message, sizeof message, path, read);
            std::fprintf(stderr, "%s: %s\n", reader.program, message);
            return false;
        }
        // Standard input's processors are named as its messages name it.
        const bool standard = std::strcmp(path, replay::StandardInputName) == 0;
        host_of(state().recording, standard ? "standard input" : path, state().one);
    }
    combine(state().total, state().one);
    if (reader.rows != nullptr) {
        const bool standard = std::strcmp(path, replay::StandardInputName) == 0;
        reader.rows->add(state().one, standard ? "standard input" : path, reader.compiler);
    }
    return true;
}

// @LIST: each line an input; blank lines skipped. The list stays open
// while its inputs are read: one file more.
bool read_list(Reader& reader, const char* list_path) {
    std::FILE* list = std::fopen(list_path, "rb");
    if (list == nullptr) {
        input_error(reader, list_path, 0, std::strerror(errno));
        return false;
    }
    static char line[ListLineBytes];
    int number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, list) != nullptr) {
        ++number;
        std::size_t length = std::strlen(line);
        if (length == sizeof line - 1 && line[length - 1] != '\n') {
            input_error(reader, list_path, number, "line too long for a file name");
            ok = false;
            break;
        }
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
        std::size_t start = 0;
        while (start < length && (line[start] == ' ' || line[start] == '\t')) ++start;
        if (start == length) continue;
        ok = read_input(reader, line);
        if (!ok) std::fprintf(stderr, "%s: %s:%d: names it\n", reader.program, list_path, number);
    }
    if (ok && std::ferror(list) != 0) {
        input_error(reader, list_path, 0, "cannot read");
        ok = false;
    }
    std::fclose(list);
    return ok;
}

void write_to_stderr(void*, const char* bytes, std::size_t size) { std::fwrite(bytes, 1, size, stderr); }

// "NAME: 2 hosts (16 processors) lack it: a.txt, b.txt (processor 3), ...".
// unknown: cannot tell it, else lack it.
void why_line(LineBlock& out, const char* name, const Lacking& lacking, bool unknown) {
    out.text(name).text(": ").decimal(lacking.hosts).text(lacking.hosts == 1 ? " host (" : " hosts (");
    out.decimal(lacking.processors).text(lacking.processors == 1 ? " processor) " : " processors) ");
    out.text(unknown ? "cannot tell it" : lacking.hosts == 1 ? "lacks it" : "lack it");
    out.text(": ");
    WritePlaces(out, lacking);
    out.character('\n');
}

int check(const BaselineRequest& request) {
    LineBlock errors(Sink{write_to_stderr, nullptr});
    bool not_usable = false, unknown = false;
    for (int i = 0; i < request.name_count; ++i) {
        // A check name, or a set by its flag in /proc/cpuinfo (the sets are
        // the first check names); the program took only names of either.
        const int own = check_name_index(request.names[i]);
        const int index = own >= 0 ? own : isa_set_index(request.names[i]);
        const NameAnswer& name = state().total.names[index];
        if (name.usable == Verdict::No) {
            not_usable = true;
            if (request.verbose) why_line(errors, request.names[i], name.no, false);
        } else if (name.usable == Verdict::Unknown) {
            unknown = true;
            why_line(errors, request.names[i], name.unknown, true);
        }
    }
    return not_usable ? 1 : unknown ? 2 : 0;
}

// "--march: unknown: the recordings cannot tell avxvnni, amx-bf16 (first:
// a.txt, ...)": the sets whose verdicts are unknown, which could change the
// answer, and who cannot tell the first of them.
void unknown_march(const char* program, const Fleet& fleet) {
    constexpr int NamesTold = 6;
    LineBlock errors(Sink{write_to_stderr, nullptr});
    errors.text(program).text(": --march: unknown: the recordings cannot tell ");
    int told = 0, first = -1;
    for (int i = 0; i < IsaSetCount; ++i) {
        if (fleet.names[i].usable != Verdict::Unknown) continue;
        if (first < 0) first = i;
        if (told < NamesTold) errors.text(told > 0 ? ", " : "").text(check_name(i));
        ++told;
    }
    if (told > NamesTold) errors.text(", ...");
    if (first < 0) {
        errors.text("the x86-64 level of a host\n");
        return;
    }
    errors.text(" (first: ");
    WritePlaces(errors, fleet.names[first].unknown);
    errors.text(")\n");
}

int march(const char* program, const BaselineRequest& request) {
    const FleetMarch march = fleet_march(state().total, request.compiler);
    if (march.unknown) {
        unknown_march(program, state().total);
        return 2;
    }
    if (march.row == nullptr) {
        std::fprintf(stderr, "%s: no -march of x86-64 is usable on every host\n", program);
        return 1;
    }
    LineBlock out;
    out.text("-march=").text(march.row->name).character('\n');
    return 0;
}

}  // namespace

int RunBaseline(const char* program, const BaselineRequest& request) {
    Reader reader{program};
    clear(state().total);
    if (request.answer == BaselineAnswer::Html) {
        state().rows.clear();
        reader.rows = &state().rows;
        reader.compiler = request.compiler;
    }
    for (int i = 0; i < request.input_count; ++i) {
        const char* arg = request.inputs[i];
        const bool ok = arg[0] == '@' ? read_list(reader, arg + 1) : read_input(reader, arg);
        if (!ok) return 2;
    }
    switch (request.answer) {
        case BaselineAnswer::Check: return check(request);
        case BaselineAnswer::March: return march(program, request);
        case BaselineAnswer::Json: {
            LineBlock out;
            WriteBaselineJson(out, state().total);
            return 0;
        }
        case BaselineAnswer::Html: {
            LineBlock out;
            WriteBaselineHtml(out, state().total, state().rows, request.compiler);
            return 0;
        }
        case BaselineAnswer::Summary: {
            LineBlock out;
            WriteBaselineSummary(out, state().total, request.compiler);
            return 0;
        }
    }
    return 2;
}

}  // namespace quorix::fleet
