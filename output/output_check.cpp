#include "output_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quorix {

namespace {
// The errno of the first direct write that failed; 0 while none has.
int direct_write_error = 0;

// The reason of a write to standard output that has just failed. Windows'
// C runtime has no errno for a pipe whose reader has gone (Windows says
// ERROR_NO_DATA, Wine ERROR_PIPE_NOT_CONNECTED): it reports EINVAL, or
// nothing. That is a broken pipe, as POSIX calls it.
int write_failure_reason(int error) {
#if defined(_WIN32)
    const DWORD last = GetLastError();
    if (last == ERROR_NO_DATA || last == ERROR_PIPE_NOT_CONNECTED || last == ERROR_BROKEN_PIPE) return EPIPE;
#endif
    return error;
}
}  // namespace

void write_standard_output(void*, const char* bytes, std::size_t size) {
#if defined(_WIN32)
    // The C library translates line ends for a console or a file in text
    // mode, and only its own writes do.
    if (direct_write_error != 0 || size == 0) return;
    errno = 0;
    if (std::fwrite(bytes, 1, size, stdout) < size) direct_write_error = write_failure_reason(errno);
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
    const int flush_error = flushed ? 0 : write_failure_reason(errno);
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
