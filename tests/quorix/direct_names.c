/* isa_set_usable's answer for each name on the command line, one line each:
 * "NAME 1" usable, "NAME 0" not, "NAME unknown" for a name it does not take.
 * A C program, as the function's users call it. */
#include <stdio.h>

#include "quorix_direct.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        int32_t hw = -1;
        const int32_t usable = isa_set_usable(argv[i], &hw);
        if (usable < 0)
            printf("%s unknown\n", argv[i]);
        else
            printf("%s %d\n", argv[i], (int)usable);
    }
    return 0;
}
