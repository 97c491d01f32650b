// A dump read from a file or from standard input, a piece at a time, as far
// as the end of its first processor (or, for machine_dump.h, to the end):
// the programs that replay a saved dump share this, and its messages.
#ifndef QUORIX_REPLAY_DUMP_FILE_H
#define QUORIX_REPLAY_DUMP_FILE_H

#include <cstddef>

#include "dump_reader.h"

namespace quorix::replay {

// The name that reads standard input.
constexpr const char* StandardInputName = "-";

// Reads the first processor of the dump in the file at path, or standard
// input for "-", by the rules of DumpStream. The rest of the file after the
// first processor is not read: the programs read every processor
// (read_machine_dump_file and first_processor), for one verdict on a file. A file that does not open gives CannotOpen, a failed read CannotRead,
// each with its errno in error.
ReadResult read_dump_file(const char* path, ProcessorRecording& out);

// Feeds the stream the bytes of the file at path, or of standard input for
// "-", until it needs no more, and returns its result; CannotOpen or
// CannotRead, with errno, where the file fails.
ReadResult feed_dump_file(const char* path, DumpStream& stream);

// The whole of the file at path, or of standard input for "-", as far as
// capacity bytes, into buffer, its length in size: for a program that
// reads each input whole and closes it before the next. CannotOpen or
// CannotRead, with errno, where the file fails; a file longer than capacity
// is cut there, for the caller to refuse as too large.
ReadResult read_whole_file(const char* path, char* buffer, std::size_t capacity, std::size_t& size);

// The message of a failed read, without the program's name: the file (with
// the line when there is one), what is wrong and what limit it broke, e.g.
// "saved.txt:12: malformed CPUID register line". Standard input is named so.
// Writes at most size bytes, NUL included; ReadFailureBytes hold any
// message: a path as long as Linux allows, and the words.
constexpr std::size_t ReadFailureBytes = 4096 + 256;
void format_read_failure(char* text, std::size_t size, const char* path, const ReadResult& result);

}  // namespace quorix::replay

#endif
