/*
 * Gets the bytes of a dump from a named file or standard input, and turns the outcome of reading
 * it into a message. One path feeds a DumpStream piece by piece and stops as soon as the stream
 * has what it needs; the other fills a caller's buffer for a reader that wants the whole input.
 * Failures of the file itself are returned from here with their errno, while verdicts on the
 * content come from the stream's finish. The pieces go through one static buffer, so two feeds
 * must not run at the same time.
 */
#include "dump_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "json_document.h"
#include "machine_dump.h"

namespace quorix::replay {

namespace {

// One piece of the input; a line may run across pieces.
char piece[64 * 1024];

// Compares the text alone: a file whose name really is "-" has to be given as "./-".
bool is_standard_input(const char* path) { return std::strcmp(path, StandardInputName) == 0; }

}  // namespace

ReadResult feed_dump_file(const char* path, DumpStream& stream) {
    std::FILE* file = is_standard_input(path) ? stdin : std::fopen(path, "rb");
    if (file == nullptr) return {ReadStatus::CannotOpen, 0, errno};
    int read_error = 0;
    bool wanted = true;
    while (wanted) {
        // fread need not set errno when it fails, so an old value is cleared first; if it is still
        // 0 after an error, EIO is reported.
        errno = 0;
        const std::size_t size = std::fread(piece, 1, sizeof piece, file);
        if (size < sizeof piece && std::ferror(file) != 0) {
            read_error = errno != 0 ? errno : EIO;
            break;
        }
        // A short piece without an error is the end of the input. A file of exactly 64 KiB
        // therefore takes a second read, which feeds 0 bytes and ends the loop.
        wanted = stream.feed(piece, size) && size == sizeof piece;
    }
    if (file != stdin) std::fclose(file);
    // Returned before finish, so that a dump cut off by a read error is not judged as one that
    // ends early.
    if (read_error != 0) return {ReadStatus::CannotRead, 0, read_error};
    // Needed after an early stop too: finish takes a last line that has no line end, parses a JSON
    // document, and otherwise hands back the verdict already reached.
    return stream.finish();
}

// After a failed read, size still counts the bytes that arrived. A full buffer gives Ok without a
// look for more, so an input of exactly capacity bytes and a longer one look the same to the
// caller.
ReadResult read_whole_file(const char* path, char* buffer, std::size_t capacity, std::size_t& size) {
    size = 0;
    std::FILE* file = is_standard_input(path) ? stdin : std::fopen(path, "rb");
    if (file == nullptr) return {ReadStatus::CannotOpen, 0, errno};
    // Read straight into the buffer: a stream buffer of its own would cost
    // an allocation and a look at the file's block size on every file of a
    // fleet of small ones.
    if (file != stdin) std::setvbuf(file, nullptr, _IONBF, 0);
    int read_error = 0;
    while (size < capacity) {
        errno = 0;
        const std::size_t wanted = capacity - size;
        const std::size_t n = std::fread(buffer + size, 1, wanted, file);
        size += n;
        // Fewer bytes than asked: the end of the file, or an error.
        if (n < wanted) {
            if (std::ferror(file) != 0) read_error = errno != 0 ? errno : EIO;
            break;
        }
    }
    if (file != stdin) std::fclose(file);
    if (read_error != 0) return {ReadStatus::CannotRead, 0, read_error};
    return {ReadStatus::Ok, 0};
}

ReadResult read_dump_file(const char* path, ProcessorRecording& out) {
    DumpStream stream(out);
    const ReadResult result = feed_dump_file(path, stream);
    // The stream empties the recording on its own failures but does not learn of these two;
    // without this, records from pieces before a failed read would stay in out.
    if (result.status == ReadStatus::CannotOpen || result.status == ReadStatus::CannotRead) {
        out.count = 0;
    }
    return result;
}

namespace {

// What a dump that ends early lacks, after the status text.
void describe_missing(char* text, std::size_t size, const ReadResult& result) {
    if (result.status == ReadStatus::ShortOfRecords) {
        std::snprintf(text, size, ": %d of the %lu records that its QUORIX.InfoCount line announces",
                      result.records_found, static_cast<unsigned long>(result.records_announced));
        return;
    }
    if (result.status == ReadStatus::ShortOfProcessorRecords) {
        std::snprintf(text, size, ": %d of the %lu records that the processor's header announces",
                      result.records_found, static_cast<unsigned long>(result.records_announced));
        return;
    }
    if (result.status == ReadStatus::ShortOfProcessors) {
        std::snprintf(text, size, ": %d of the %lu processors that its first header announces",
                      result.processors_found, static_cast<unsigned long>(result.processors_announced));
        return;
    }
    if (result.status == ReadStatus::HeaderWithoutRecords) {
        std::snprintf(text, size, ": a processor's header without its records");
        return;
    }
    // Only ShortOfLeaf is left here. If leaf 0 announces 0x16 and the records stop at 0x14, the
    // leaf named is 0x00000016.
    const unsigned long leaf = result.leaf;
    // An announced last leaf is always above its base, so this exact value can only mean that the
    // base record itself is absent.
    if (result.leaf == 0x80000000u) {
        std::snprintf(text, size, ": no record of leaf 0x%.8lX, which cpuid -r always prints", leaf);
    } else if (result.leaf > 0x80000000u) {
        std::snprintf(text, size,
                      ": no record of leaf 0x%.8lX or later, the largest extended leaf that leaf "
                      "0x80000000 announces",
                      leaf);
    } else {
        std::snprintf(text, size,
                      ": no record of leaf 0x%.8lX or later, the largest standard leaf that leaf 0 "
                      "announces",
                      leaf);
    }
}

}  // namespace

void format_read_failure(char* text, std::size_t size, const char* path, const ReadResult& result) {
    char where[32] = "";
    if (result.line > 0 && result.column > 0) {
        std::snprintf(where, sizeof where, ":%d:%d", result.line, result.column);
    } else if (result.line > 0) {
        std::snprintf(where, sizeof where, ":%d", result.line);
    }
    char detail[128] = "";
    switch (result.status) {
        case ReadStatus::TooLarge:
            std::snprintf(detail, sizeof detail, " within its first %lu bytes",
                          static_cast<unsigned long>(MaxDumpBytes));
            break;
        case ReadStatus::NoRegisterLineInLimit:
            // This limit comes from the result because it differs between reading the first
            // processor and reading them all.
            std::snprintf(detail, sizeof detail, " within the first %lu bytes",
                          static_cast<unsigned long>(result.byte_limit));
            break;
        case ReadStatus::NoEndInLimit:
            std::snprintf(detail, sizeof detail, " within its first %lu bytes",
                          static_cast<unsigned long>(MaxMachineDumpBytes));
            break;
        case ReadStatus::TooManyMachineRecords:
            std::snprintf(detail, sizeof detail, " (more than %d in all)", MachineRecordingCapacity);
            break;
        case ReadStatus::LineTooLong:
            std::snprintf(detail, sizeof detail, " (more than %lu bytes)",
                          static_cast<unsigned long>(MaxLineBytes));
            break;
        case ReadStatus::TooManyRecords:
            std::snprintf(detail, sizeof detail, " (more than %d)", RecordingCapacity);
            break;
        case ReadStatus::ShortOfLeaf:
        case ReadStatus::ShortOfRecords:
        case ReadStatus::ShortOfProcessorRecords:
        case ReadStatus::ShortOfProcessors:
        case ReadStatus::HeaderWithoutRecords: describe_missing(detail, sizeof detail, result); break;
        case ReadStatus::CannotOpen:
        case ReadStatus::CannotRead:
            std::snprintf(detail, sizeof detail, ": %s", std::strerror(result.error));
            break;
        case ReadStatus::DuplicateRecord:
            std::snprintf(detail, sizeof detail, ": leaf 0x%.8lX, sub-leaf %lu",
                          static_cast<unsigned long>(result.leaf), static_cast<unsigned long>(result.subleaf));
            break;
        case ReadStatus::InvalidJson: {
            char words[96];
            json_error_words(words, sizeof words, result.json_error);
            std::snprintf(detail, sizeof detail, ": %s", words);
            break;
        }
        case ReadStatus::JsonTooDeep:
            std::snprintf(detail, sizeof detail, " (more than %d objects and arrays within each other)", MaxJsonDepth);
            break;
        // The status text says everything for these, so detail stays empty. Listing them instead
        // of using a default lets a compiler warn when a new status is not handled.
        case ReadStatus::Ok:
        case ReadStatus::JsonRefused:
        case ReadStatus::NoRegisterLine:
        case ReadStatus::MalformedLine:
        case ReadStatus::MixedFormats:
        case ReadStatus::NoLeaf0: break;
    }
    std::snprintf(text, size, "%s%s: %s%s", is_standard_input(path) ? "standard input" : path,
                  where, status_text(result.status), detail);
}

}  // namespace quorix::replay
