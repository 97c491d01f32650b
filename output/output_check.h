// The programs' standard output: a direct writer for output composed in
// blocks, and the last step, the check that their output reached standard
// output. A full disk or a closed descriptor fails writes silently, and a
// program that exits 0 after them leaves a cut-off report behind a success.
#ifndef QUORIX_OUTPUT_CHECK_H
#define QUORIX_OUTPUT_CHECK_H

#include <cstddef>

namespace quorix {

// Writes the bytes to standard output at once, after whatever the program
// printed through the C library before them. A block of several kilobytes
// passes to the system as it is: stdio would first allocate its buffer and
// copy it there, which costs more than the write. The first failure is kept
// for finish_output, and nothing more is written after it. The arguments are
// those of a line block's sink (the context is unused).
void write_standard_output(void* context, const char* bytes, std::size_t size);

// Flushes standard output and checks its error state and that of the direct
// writes. Returns status when everything written reached it; otherwise
// writes one line to standard error, "PROGRAM: error writing standard
// output: REASON", and returns 1 (status itself when that is already a
// failure).
int finish_output(const char* program, int status);

}  // namespace quorix

#endif
