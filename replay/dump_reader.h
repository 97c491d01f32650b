// Readers of saved CPUID dumps: the raw record lines of our own report, the
// output of Debian's `cpuid -r` / `cpuid -1 -r` (and of quorix --dump, which
// writes that format), and the InstLatx64 / AIDA64 text format. The reader
// is a pure function over bytes that fills a fixed table with the registers
// of the first processor the dump records; it reads no further than the end
// of that processor, so the bytes may arrive in pieces (DumpStream) or all
// at once (read_dump). The same reader reads every processor of a dump, one
// after the other, handing each to the caller (machine_dump.h).
#ifndef QUORIX_REPLAY_DUMP_READER_H
#define QUORIX_REPLAY_DUMP_READER_H

#include <cstddef>
#include <cstdint>

#include "field_code.h"
#include "machine.h"
#include "quorix.h"

namespace quorix::replay {

// Far more than one processor reports (the snapshot keeps 256 records), yet
// small enough to live in static storage.
constexpr int RecordingCapacity = 4096;
// The longest line read, its line end not counted. Register lines are under
// 100 bytes and the text of the dumping programs around them under 200; a
// longer line is no dump's.
constexpr std::size_t MaxLineBytes = 4096;
// How far into the bytes the first processor must have ended, for a read
// of the first processor alone. Its records take a few KiB, even behind a
// long report; the limit ends the reading of an endless stream. The
// programs read every processor (MaxMachineDumpBytes), whatever they answer.
constexpr std::size_t MaxDumpBytes = 4u << 20;
// How far the bytes of a read of every processor may go. An InstLatx64 file
// takes about 7 KiB a processor (the 384 processors of a Genoa file 2.6 MB),
// `cpuid -r` about 5 KiB: a thousand processors fit many times over.
constexpr std::size_t MaxMachineDumpBytes = 64u << 20;

enum class DumpFormat {
    None,
    ReportRaw,  // "0x00000004[1]:\t1C004122\t01C0003F\t0000003F\t00000000"
    CpuidTool,  // "   0x00000004 0x01: eax=0x1c004122 ebx=... ecx=... edx=..."
    InstLat,    // "CPUID 00000004: 1C004122-01C0003F-0000003F-00000000 [SL 01]"
    QuorixJson,  // quorix --json: '    {"leaf": 4, "subleaf": 1, "eax": 469778722, ...}'
};

enum class ReadStatus {
    Ok,
    TooLarge,         // the first processor does not end within MaxDumpBytes
    NoRegisterLine,   // not one line of a known format
    NoRegisterLineInLimit,  // not one within MaxDumpBytes, where reading stops
    MalformedLine,    // a line looks like a register line but does not parse
    MixedFormats,     // a register line of another format than the first one
    DuplicateRecord,  // a processor's second record of one leaf and sub-leaf
    LineTooLong,      // a line of more than MaxLineBytes
    NoLeaf0,          // the first processor has records, but none of leaf 0
    TooManyRecords,   // the first processor has more than RecordingCapacity records
    ShortOfLeaf,      // its records end before a leaf that the dump announces
    ShortOfRecords,   // a report has fewer records than its summary announces
    CannotOpen,       // read_dump_file: the file does not open
    CannotRead,       // read_dump_file: reading it failed
    // Only a read of every processor gives these.
    NoEndInLimit,     // the dump does not end within MaxMachineDumpBytes
    TooManyMachineRecords,  // its processors have more records in all than the table holds
    HeaderWithoutRecords,   // it ends at a processor's header, before that processor's records
    // A processor has fewer records than its header announces
    // ("CPU 3: processors=16 records=57 ..." of quorix --dump): any
    // processor, not only the first.
    ShortOfProcessorRecords,
    // The dump has fewer processors than the first header announces.
    ShortOfProcessors,
    // A document whose first byte other than a blank is '{' is JSON, read
    // whole (json_document.h): one that is not valid JSON (json_error:
    // RapidJSON's code), nests deeper than MaxJsonDepth, or holds a value
    // that its reader does not take; the line and column of the byte at fault.
    InvalidJson,
    JsonTooDeep,
    JsonRefused,
};

// What a dump file records of its first processor: the records, in the
// order of the dump, and what it holds beside them. A leaf and
// sub-leaf occurs at most once: a second line that names it is refused.
struct ProcessorRecording {
    InfoRecord entries[RecordingCapacity];
    int count;
    DumpFormat format;
    // What a quorix --json file (and a processor's header of quorix --dump)
    // holds beside the records: the XCR0 that was read ("xcr0") and the
    // kernel's answers for the tile data ("tile_grantable") and for user
    // shadow stacks ("user_shadow_stacks", shstk= in the header).
    // Other formats hold none.
    bool has_xcr0;
    std::uint64_t xcr0;
    bool has_tile_grantable;
    bool tile_grantable;
    bool has_user_shadow_stacks;
    bool user_shadow_stacks;
    // An InstLatx64 section whose cache lines follow its last register line:
    // its writer's walk ended there, short of what it announces or not.
    bool walk_ended;
    // The operating system's place of the processor, where an InstLatx64
    // section says it: "allcpu: Package 0 / Core 3 / Thread 1: Valid".
    OsPlace os_place;
};

struct ReadResult {
    ReadStatus status;
    // 1-based: the line that is malformed, too long, overflows the table or
    // begins past MaxDumpBytes; for NoLeaf0 the first processor's first
    // register line, for ShortOfLeaf and ShortOfRecords its last one, where
    // its records end. 0 where no line is to blame.
    int line;
    int error = 0;  // errno of CannotOpen and CannotRead
    // ShortOfLeaf: the leaf that no record reaches; DuplicateRecord: the
    // leaf and sub-leaf recorded twice.
    std::uint32_t leaf = 0;
    std::uint32_t subleaf = 0;
    // ShortOfRecords: the records that the report announces, and those it has.
    std::uint32_t records_announced = 0;
    int records_found = 0;
    // NoRegisterLineInLimit: where reading stopped (MaxDumpBytes, or
    // MaxMachineDumpBytes for a read of every processor).
    std::size_t byte_limit = MaxDumpBytes;
    // ShortOfProcessors: the processors that the first header announces, and
    // those the dump has.
    std::uint32_t processors_announced = 0;
    int processors_found = 0;
    // InvalidJson, JsonTooDeep and JsonRefused: the column of the byte at
    // fault on its line, from 1; RapidJSON's error code.
    int column = 0;
    int json_error = 0;
};

// What a read of every processor does with each processor once it has
// ended and passed every check that the first processor passes: takes its
// records, numbered as the dump numbers it ("CPU 3:", "Logical CPU #3",
// the lowest bit of "Affinity mask:" in its group of 64; else its index in
// the dump), and returns true to read on; false stops the read with the
// status and line it sets in result.
struct ProcessorHandler {
    bool (*take)(void* context, const ProcessorRecording& processor, std::uint32_t number, int first_line,
                 ReadResult& result);
    void* context;
};

// What the reader takes from the line that opens a processor's section.
struct ProcessorHeader {
    bool present = false;
    DumpFormat format = DumpFormat::None;  // whose header it is
    int line = 0;
    bool numbered = false;
    std::uint32_t number = 0;
    bool registers_elsewhere = false;  // an InstLatx64 section of model-specific registers
    // quorix --dump's words after "CPU 3:".
    bool announces_records = false;
    std::uint32_t processors = 0;
    std::uint32_t records = 0;
    bool has_xcr0 = false;
    std::uint64_t xcr0 = 0;
    bool has_tile_grantable = false;
    bool tile_grantable = false;
    bool has_user_shadow_stacks = false;
    bool user_shadow_stacks = false;
};

// Reads a dump from bytes handed in as they arrive, in pieces of any size.
// Recognises the format by its lines: the first register line decides, and
// later lines are read in that format only. Stops at the start of a second
// processor: a processor header after the first records, or a second record
// of leaf 0. Lines end in LF or CR LF.
//
// Register lines are read where their meaning is plain: blanks are spaces
// or tabs, letters of either case ("0X", "EAX=", "cpuid", "[sl"), the JSON
// of a record in any spacing and member order. A line that looks like a
// register line of any known format (its leaf of another length or with a
// sign, a byte such as a NUL before it) and does not parse is refused
// (MalformedLine), and so is a register line of another format than the
// first one's (MixedFormats): a leaf never vanishes as text. A processor's
// second record of one leaf and sub-leaf is refused (DuplicateRecord).
//
// A first processor that ends early is refused (ShortOfLeaf): one whose
// records stop before the largest standard leaf that leaf 0 announces, or
// before the largest extended leaf that leaf 0x80000000 announces. Dumps
// leave leaves out (InstLatx64 / AIDA64 files the all-zero leaves and leaf 4
// of AMD processors, and leaf 0x80000000 of processors before it existed),
// but they list the leaves in ascending order: a record of that leaf or of
// any later one shows that the dump went that far. An InstLatx64 section
// whose register lines are followed by its cache lines ("L1 Data Cache:
// ..."), which the writer prints once its walk has ended, is whole by its
// writer's walk, which may stop before the last leaf that the processor
// announces (a Hygon's 0x80000020). An announcement counts
// where it is one of a range that a scan walks, at most MaxLeafOffset
// leaves above its base. `cpuid -r` prints leaf 0x80000000 whatever the
// processor, so its dumps must hold that record too. A report of ours says
// in its summary how many records follow ("QUORIX.InfoCount:\t62"): where
// that line stands before the first register line, fewer records are
// refused (ShortOfRecords), which also tells a report cut inside a sub-leaf
// walk. Sub-leaf walks announce no count of their own: a walk ends at a
// sub-leaf that no dump prints, so a cut between two sub-leaves of the last
// leaf looks like the end of its walk.
//
// The header that quorix --dump writes before each processor, "CPU 3:
// processors=16 records=57 xcr0=0x602e7 tile_grantable=true
// shstk=true" (xcr0 left out where the processor had none, shstk where
// an older quorix wrote the dump), announces how many
// processors the dump has, how many records follow and what the processor
// holds beside them: its record count replaces the leaf checks above, which
// the partial records of a machine's visit need not pass, and fewer records
// are refused (ShortOfProcessorRecords); a read of every processor refuses
// fewer processors than the first header announces (ShortOfProcessors), so
// that a dump cut anywhere is refused. The dump ends after the last
// announced processor's records: what follows is not read.
class JsonBytes;  // json_document.h

class DumpStream {
public:
    explicit DumpStream(ProcessorRecording& out);
    // Reads every processor: each one that ends soundly goes to the handler,
    // and the ProcessorRecording, emptied, takes the next. Reads up to MaxMachineDumpBytes.
    // The dump must end after a processor's records: one that ends at a
    // processor's header is refused (HeaderWithoutRecords), except at the
    // header of an InstLatx64 section of model-specific registers ("MSR
    // Registers / Logical CPU #3"), which holds no CPUID records.
    DumpStream(ProcessorRecording& scratch, ProcessorHandler every_processor);
    DumpStream(const DumpStream&) = delete;
    DumpStream& operator=(const DumpStream&) = delete;

    // Takes the next bytes. Returns false once the first processor has ended
    // (a read of every processor: never) or the dump has failed: no further
    // bytes are needed.
    bool feed(const char* data, std::size_t size);
    // The end of the bytes: the result of the whole read. On any status but
    // Ok the dump holds no records.
    ReadResult finish();

private:
    bool feed_lines(const char* data, std::size_t size);
    void start_json();
    bool feed_json(const char* data, std::size_t size);
    void read_json();
    static bool take_json_record(void* context, const InfoRecord& record, int line, int column);
    bool take_line(const char* begin, const char* end);
    bool fail_past_byte_limit();
    bool take_other_line(const char* begin, const char* end);
    bool take_record(InfoRecord record, bool explicit_subleaf);
    bool ends_announced_dump() const;
    bool end_announced_dump();
    bool take_header(const ProcessorHeader& header);
    void take_first_record();
    bool end_processor();
    bool hand_over();
    bool end_of_bytes();
    bool ends_early();
    bool short_of_announced(int line);
    void start_processor();
    bool fail(ReadStatus status, int line);

    ProcessorRecording& out_;
    ProcessorHandler every_processor_ = {nullptr, nullptr};
    // Lines, or one JSON document (its first byte other than a blank is
    // '{'): undecided until that byte.
    enum class Layout { Undecided, Lines, Json };
    Layout layout_ = Layout::Undecided;
    std::size_t undecided_bytes_ = 0;  // the blanks before that byte
    std::size_t mark_bytes_ = 0;       // of a UTF-8 byte order mark before them
    // The JSON document's bytes, and the line and column of its '{'.
    JsonBytes* json_ = nullptr;
    int json_line_ = 1;
    int json_column_ = 1;
    std::size_t byte_limit_ = MaxDumpBytes;
    ReadResult result_ = {ReadStatus::Ok, 0};
    bool done_ = false;
    int line_number_ = 0;         // of the last line taken
    std::size_t line_start_ = 0;  // offset of the next line's first byte
    int processors_ended_ = 0;    // handed to every_processor_
    std::uint32_t processors_announced_ = 0;  // by the first processor's header, or 0
    // Of the processor being read.
    ProcessorHeader header_;
    int first_record_line_ = 0;
    int last_record_line_ = 0;
    // The record count of a report's summary line, before any register line.
    bool records_announced_ = false;
    std::uint32_t records_announced_count_ = 0;
    // The start of a line that the bytes so far have not ended; one byte
    // more than a line, for the CR of a CR LF.
    char partial_[MaxLineBytes + 1] = {};
    std::size_t partial_size_ = 0;
};

// All bytes at once: a DumpStream fed once.
ReadResult read_dump(const char* data, std::size_t size, ProcessorRecording& out);

// The record of this leaf and sub-leaf, or null.
const InfoRecord* find_entry(const ProcessorRecording& dump, std::uint32_t leaf, std::uint32_t subleaf);

// What the dump holds beside its registers, as RefreshFrom takes it: the
// XCR0 and the kernel's answers of a quorix --json file or a quorix --dump
// header, else RecordedSystem's defaults (XCR0 from leaf 0xD, tiles
// grantable, user shadow stacks run).
RecordedSystem recorded_system(const ProcessorRecording& dump);

// Whether the dump cannot tell the registers of this leaf and sub-leaf,
// which the processor it records has: one of the leaves that the answers
// read (sub-leaf 0 of a leaf, 0xD sub-leaf 1, the records beyond a scan's:
// 7.1, 0x1E.1 and the hypervisor's leaf 0x40000000), in the range that its
// base leaf announces (the hypervisor's where leaf 1 says one is present),
// that the dump has no record of, where its format does not leave such a
// leaf out for zeros. `cpuid -r` and quorix --json write each such leaf. A
// report of ours prints the scan's records alone, not leaf 7 and 0x1E
// sub-leaf 1 and the hypervisor's leaf beyond them (walk_plan.h), so a
// saved report never holds those; it writes every other leaf, and a report that announces its
// count of records cannot lose one unseen (ShortOfRecords). InstLatx64 files
// and raw record lines without that count may leave out the leaves that are
// all zeros: only a leaf that cannot be all zeros, leaf 1, is unknown there,
// and the hypervisor's.
bool undecidable(const ProcessorRecording& dump, std::uint32_t leaf, std::uint32_t subleaf);

// A few words that describe the status, for messages.
const char* status_text(ReadStatus status);

}  // namespace quorix::replay

#endif
