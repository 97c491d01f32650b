#include "output_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace quorix {

namespace {
// The errno of the first direct write that failed; 0 while none has.
int direct_write_error = 0;
}  // namespace

void write_standard_output(void*, const char* bytes, std::size_t size) {
#if defined(_WIN32)
    // The C library translates line ends for a console or a file in text
    // mode, and only its own writes do.
    std::fwrite(bytes, 1, size, stdout);
#else
    if (direct_write_error != 0 || size == 0) return;
    if (std::fflush(stdout) != 0) return;  // stdio keeps that error for finish_output
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            direct_write_error = written < 0 ? errno : EIO;
            return;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
#endif
}

int finish_output(const char* program, int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flush_error = errno;
    if (flushed && std::ferror(stdout) == 0 && direct_write_error == 0) return status;
    // The reason is that of the direct write that failed or, where the
    // stream still holds bytes it could not write (glibc's keeps them), that
    // of this flush, which fails again; where an earlier failure of the
    // stream left nothing to flush, the reason is gone.
    const int error = direct_write_error != 0 ? direct_write_error : flushed ? 0 : flush_error;
    if (error != 0) {
        std::fprintf(stderr, "%s: error writing standard output: %s\n", program,
                     std::strerror(error));
    } else {
        std::fprintf(stderr, "%s: error writing standard output\n", program);
    }
    return status != 0 ? status : 1;
}

}  // namespace quorix
