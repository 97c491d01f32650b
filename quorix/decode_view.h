// quorix --decode: the records to decode (this processor's by the decoded
// view's walk, every processor's with --all, or a dump's as recorded) and
// the writer to show them.
#ifndef QUORIX_QUORIX_DECODE_VIEW_H
#define QUORIX_QUORIX_DECODE_VIEW_H

namespace quorix {

struct DecodeOptions {
    const char* file;  // null: this machine
    bool json;
    bool all;
};

// The exit status: 0, 1 when a processor could not be visited or the
// output not written, 2 for an unreadable dump (why on standard error).
int RunDecode(const char* program, const DecodeOptions& options);

}  // namespace quorix

#endif
