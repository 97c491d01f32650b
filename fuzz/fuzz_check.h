// A broken promise ends the run with a message, which libFuzzer reports as a
// crash together with the input that caused it.
#ifndef QUORIX_FUZZ_FUZZ_CHECK_H
#define QUORIX_FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (false)

#endif
