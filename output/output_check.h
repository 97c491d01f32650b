// The programs' last step: the check that their output reached standard
// output. A full disk or a closed descriptor fails writes silently, and a
// program that exits 0 after them leaves a cut-off report behind a success.
#ifndef QUORIX_OUTPUT_CHECK_H
#define QUORIX_OUTPUT_CHECK_H

namespace quorix {

// Flushes standard output and checks its error state. Returns status when
// everything written reached it; otherwise writes one line to standard
// error, "PROGRAM: error writing standard output: REASON", and returns 1
// (status itself when that is already a failure).
int finish_output(const char* program, int status);

}  // namespace quorix

#endif
