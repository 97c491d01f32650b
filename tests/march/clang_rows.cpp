// Prints Clang's -march table as one Clang version has it, for the
// comparison with that compiler: "NAME SET SET ..." per name it knows, the
// sets by GCC's spelling; with --refused, the names of the table and GCC's
// x86-64 names that it does not know, one a line; with --sets, every set,
// one a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clang_march_table.h"

using namespace quorix;

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--sets") == 0) {
        for (const IsaSet& set : IsaSets) std::printf("%s\n", set.name);
        return 0;
    }
    const bool refused = argc == 3 && std::strcmp(argv[1], "--refused") == 0;
    if (argc != 2 && !refused) {
        std::fprintf(stderr, "usage: clang_rows CLANG_MAJOR | --refused CLANG_MAJOR | --sets\n");
        return 2;
    }
    const Version clang{static_cast<int>(std::strtol(argv[argc - 1], nullptr, 10))};
    for (const ClangMarchRow& row : ClangMarchRows) {
        if (clang_knows(row, clang) == refused) continue;
        std::printf("%s", row.name);
        const IsaMask sets = clang_march_sets_of(row, clang);
        for (int i = 0; i < IsaSetCount && !refused; ++i)
            if (sets.has(i)) std::printf(" %s", IsaSets[i].name);
        std::printf("\n");
    }
    if (refused)
        for (const MarchRow& row : MarchRows)
            if (row.sets.has(isa::lm) && clang_march_row_index(row.name) < 0) std::printf("%s\n", row.name);
    return 0;
}
