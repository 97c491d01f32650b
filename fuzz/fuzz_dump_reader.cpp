// The replay tool's readers on arbitrary bytes: a clear status, or a dump
// whose snapshot, report, sets and JSON come out as for a processor; never a
// read outside the bytes handed in; the same result whether the bytes come
// at once or in pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dump_reader.h"
#include "fuzz_check.h"
#include "fuzz_processor.h"
#include "isa_checks.h"
#include "quorix.h"
#include "snapshot_checks.h"

namespace {

using quorix::replay::Dump;
using quorix::replay::DumpFormat;
using quorix::replay::DumpStream;
using quorix::replay::ReadStatus;

quorix::QUORIX snapshot;
Dump dump;
Dump pieces_dump;

int line_count(const char* data, std::size_t size) {
    int lines = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == '\n') ++lines;
    return size > 0 && data[size - 1] != '\n' ? lines + 1 : lines;
}

// A refusal: no records, and the line and facts that its message names.
void check_refusal(std::size_t size, const Dump& dump, const quorix::replay::ReadResult& result) {
    FUZZ_CHECK(dump.count == 0);
    FUZZ_CHECK(result.status != ReadStatus::CannotOpen && result.status != ReadStatus::CannotRead);
    const bool ends_early =
        result.status == ReadStatus::ShortOfLeaf || result.status == ReadStatus::ShortOfRecords;
    const bool names_a_line = result.status == ReadStatus::MalformedLine ||
                              result.status == ReadStatus::LineTooLong ||
                              result.status == ReadStatus::NoLeaf0 || ends_early;
    if (names_a_line) FUZZ_CHECK(result.line >= 1);
    const bool past_limit = result.status == ReadStatus::TooLarge ||
                            result.status == ReadStatus::NoRegisterLineInLimit;
    FUZZ_CHECK(!past_limit || size > quorix::replay::MaxDumpBytes);
    if (result.status == ReadStatus::NoRegisterLineInLimit) FUZZ_CHECK(result.line == 0);
    FUZZ_CHECK((result.status == ReadStatus::ShortOfLeaf) == (result.leaf != 0));
    FUZZ_CHECK(result.status != ReadStatus::ShortOfRecords ||
               static_cast<std::uint32_t>(result.records_found) < result.records_announced);
}

// Whether the records reach the largest leaf that the range at base
// announces, where it announces one that a scan walks.
bool reaches_announced_end(const Dump& dump, std::uint32_t base) {
    const quorix::InfoRecord* head = quorix::replay::find_entry(dump, base, 0);
    if (head == nullptr) return true;
    const std::uint32_t last = head->regs[quorix::EAX];
    if (last <= base || last - base > quorix::MaxLeafOffset) return true;
    for (int i = 0; i < dump.count; ++i)
        if (dump.entries[i].leaf >= last) return true;
    return false;
}

void check_read(const char* data, std::size_t size, const Dump& dump,
                const quorix::replay::ReadResult& result) {
    const char* text = quorix::replay::status_text(result.status);
    FUZZ_CHECK(text != nullptr && text[0] != '\0');
    FUZZ_CHECK(result.line >= 0 && result.line <= line_count(data, size));
    if (result.status != ReadStatus::Ok) {
        check_refusal(size, dump, result);
        return;
    }
    FUZZ_CHECK(dump.count >= 1 && dump.count <= quorix::replay::DumpCapacity);
    FUZZ_CHECK(dump.format != DumpFormat::None);
    FUZZ_CHECK(quorix::replay::find_entry(dump, 0, 0) != nullptr);
    // A dump that reads does not end before what it announces.
    FUZZ_CHECK(reaches_announced_end(dump, 0) && reaches_announced_end(dump, 0x80000000u));
    for (int i = 0; i < dump.count; ++i) {
        const quorix::InfoRecord& entry = dump.entries[i];
        FUZZ_CHECK(quorix::replay::find_entry(dump, entry.leaf, entry.subleaf) == &entry);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer hands in exactly size bytes, so a read past them is caught.
    const char* bytes = reinterpret_cast<const char*>(data);
    const quorix::replay::ReadResult result = quorix::replay::read_dump(bytes, size, dump);
    check_read(bytes, size, dump, result);

    // The same bytes in pieces of 1 to 7 bytes, as a pipe may hand them over.
    DumpStream stream(pieces_dump);
    const std::size_t piece = 1 + size % 7;
    for (std::size_t at = 0; at < size; at += piece)
        if (!stream.feed(bytes + at, std::min(piece, size - at))) break;
    const quorix::replay::ReadResult again = stream.finish();
    FUZZ_CHECK(again.status == result.status && again.line == result.line);
    FUZZ_CHECK(pieces_dump.count == dump.count);
    for (int i = 0; i < dump.count; ++i) {
        FUZZ_CHECK(pieces_dump.entries[i].leaf == dump.entries[i].leaf);
        FUZZ_CHECK(pieces_dump.entries[i].subleaf == dump.entries[i].subleaf);
        FUZZ_CHECK(pieces_dump.entries[i].regs == dump.entries[i].regs);
    }
    if (result.status == ReadStatus::Ok) {
        fuzz::load(nullptr, 0);
        snapshot = quorix::QUORIX();
        snapshot.RefreshFrom(dump.entries, dump.count);
        FUZZ_CHECK(fuzz::log().count == 0 && fuzz::log().xcr0_reads == 0);
        fuzz::check_snapshot(snapshot);
        fuzz::report_checked(snapshot);
        fuzz::escaped_report_checked(snapshot);
        fuzz::isa_checked(snapshot);
    }
    return 0;
}
