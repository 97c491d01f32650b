#include "output_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorix {

int finish_output(const char* program, int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && std::ferror(stdout) == 0) return status;
    // Where the stream still holds bytes it could not write (glibc's keeps
    // them), this flush fails again and errno tells why; where an earlier
    // failure left nothing to flush, the reason is gone.
    if (!flushed && error != 0) {
        std::fprintf(stderr, "%s: error writing standard output: %s\n", program,
                     std::strerror(error));
    } else {
        std::fprintf(stderr, "%s: error writing standard output\n", program);
    }
    return status != 0 ? status : 1;
}

}  // namespace quorix
