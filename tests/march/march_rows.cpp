// Prints the -march table as one GCC version has it, for the comparison
// with that compiler: "NAME SET SET ..." per name it knows, the sets by
// GCC's spelling. With --sets, every set of the table, one a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "march_table.h"

using namespace quorix;

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--sets") == 0) {
        for (const IsaSet& set : IsaSets) std::printf("%s\n", set.name);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: march_rows GCC_MAJOR | --sets\n");
        return 2;
    }
    const int gcc = static_cast<int>(std::strtol(argv[1], nullptr, 10));
    for (const MarchRow& row : MarchRows) {
        if (!gcc_knows(row, gcc)) continue;
        std::printf("%s", row.name);
        const IsaMask sets = march_sets_of(row, gcc);
        for (int i = 0; i < IsaSetCount; ++i)
            if (sets.has(i)) std::printf(" %s", IsaSets[i].name);
        std::printf("\n");
    }
    return 0;
}
