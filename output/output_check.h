// The programs' first and last steps with standard output: a buffer of their
// own, and the check that their output reached it. A full disk or a closed
// descriptor fails writes silently, and a program that exits 0 after them
// leaves a cut-off report behind a success.
#ifndef QUORIX_OUTPUT_CHECK_H
#define QUORIX_OUTPUT_CHECK_H

namespace quorix {

// Gives standard output a static buffer before the first write, so that the
// C library neither allocates one nor asks the system how to size it.
void begin_output();

// Flushes standard output and checks its error state. Returns status when
// everything written reached it; otherwise writes one line to standard
// error, "PROGRAM: error writing standard output: REASON", and returns 1
// (status itself when that is already a failure).
int finish_output(const char* program, int status);

}  // namespace quorix

#endif
