// The best -march name for the processor this runs on, and the name above
// it: "BEST NEXT USABLE", where NEXT is the next newer name of BEST's line
// (or the next x86-64 level) that the GCC version knows and that asks for
// more than BEST, "-" for none, and USABLE whether the rule lets this
// processor use NEXT (it must not: else NEXT would have been the answer).
// On standard error, what the processor's own name needs that it lacks.
// usage: march_live MICROARCHITECTURE|- GCC_MAJOR
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "march.h"
#include "quorix.h"
#include "snapshot_view.h"

using namespace quorix;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: march_live MICROARCHITECTURE|- GCC_MAJOR\n");
        return 2;
    }
    const char* microarchitecture = std::strcmp(argv[1], "-") == 0 ? nullptr : argv[1];
    const int gcc = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    QUORIX snapshot;
    snapshot.Refresh();
    SnapshotView view{snapshot};
    const char* best = best_march(view, microarchitecture, gcc);
    // Why the processor's own name was not the answer, for the log.
    if (const MarchRow* own = microarchitecture != nullptr ? find_march_row(microarchitecture) : nullptr) {
        const MarchNeeds needs = march_needs(*own, gcc);
        for (int i = 0; i < IsaSetCount; ++i)
            if (needs.sets.has(i) && !isa_rules::set_support(view, IsaSets[i]).usable)
                std::fprintf(stderr, "%s needs %s\n", own->name, IsaSets[i].name);
    }
    if (best == nullptr) {
        std::printf("- - no\n");
        return 0;
    }
    const MarchRow& row = *find_march_row(best);
    const IsaMask needs = march_needs(row, gcc).sets;
    const MarchRow* next = nullptr;
    for (const MarchRow& r : MarchRows) {
        const IsaMask wider = march_needs(r, gcc).sets;
        if (r.line == row.line && !is_alias(r) && r.order > row.order && gcc_knows(r, gcc) &&
            wider.contains(needs) && wider != needs && (next == nullptr || r.order < next->order))
            next = &r;
    }
    std::printf("%s %s %s\n", best, next != nullptr ? next->name : "-",
                next != nullptr && march_usable(view, *next, gcc) ? "yes" : "no");
    return 0;
}
