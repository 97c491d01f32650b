// quorix --baseline: the answers true on every logical processor of every
// host given, from their dumps or from baselines written before, as text,
// as JSON (which reads back as one more input), as the checks of names or
// as the -march of the fleet.
#ifndef QUORIX_FLEET_BASELINE_H
#define QUORIX_FLEET_BASELINE_H

#include <cstddef>

#include "fleet.h"
#include "line_block.h"

namespace quorix::fleet {

enum class BaselineAnswer { Summary, Json, Check, March, Html };

struct BaselineRequest {
    const char* const* inputs;  // dumps, baselines, "-", "@LIST"
    int input_count;
    BaselineAnswer answer;
    const char* const* names;  // of --check
    int name_count;
    bool verbose;  // --check: a line on standard error for each name not usable
    Compiler compiler;  // the summary's and --march's
};

// Reads every input into the fleet; writes the answer to standard output
// only once every input has read. The exit status: 0; 1 where a checked
// name is not usable everywhere (or no -march is); 2 where an input is bad
// (named with its line on standard error) or a checked name is unknown.
int RunBaseline(const char* program, const BaselineRequest& request);

// The baseline as one JSON object: the answers in quorix --json's members
// and what the fleet needs to be combined again.
void WriteBaselineJson(LineBlock& out, const Fleet& fleet);

// The text summary.
void WriteBaselineSummary(LineBlock& out, const Fleet& fleet, const Compiler& compiler);

// The first few hosts of those that lack an answer, each with its first
// processors: "a.txt (20 processors: 0, 1, 2, ...), b.txt, c.txt (processor
// 3), ..." (the processors of a host of one left out; "..." where there are
// more).
void WritePlaces(LineBlock& out, const Lacking& lacking);

// Whether bytes are a baseline's JSON: an object with a member "hosts".
bool is_baseline_json(const char* data, std::size_t size);

// A baseline's JSON back into a fleet, parsed in place (data[size] must be
// a NUL); false where it is none, with the line and column (1-based) and a
// few words in what.
struct BaselineReadError {
    int line;
    int column;
    char what[160];
};
bool ReadBaselineJson(char* data, std::size_t size, Fleet& out, BaselineReadError& error);

// The names the JSON gives the vendor and the -march lines.
const char* vendor_name(VendorKind kind);

// A slot of the split: its -march name, "none" or "unknown".
const char* MarchSlotName(int slot);
// "GCC 12 to 15", "GCC 14", "Clang 19": the compiler as the summary names it.
void CompilerName(LineBlock& out, const Compiler& compiler);

// The baseline as one self-contained HTML page: the answers, the split as
// bars, and a row for each distinct pattern of the hosts' answers (rows),
// grouped by level and -march, each linked to its difference from the
// baseline.
struct HostRows;
void WriteBaselineHtml(LineBlock& out, const Fleet& fleet, const HostRows& rows, const Compiler& compiler);

}  // namespace quorix::fleet

#endif
