// The replay tool's readers on arbitrary bytes: a clear status, or a dump
// whose snapshot, report, sets and JSON come out as for a processor; never a
// read outside the bytes handed in; the same result whether the bytes come
// at once or in pieces. The read of every processor: sound tables, its first
// processor the one that the first-processor read gives, and the dump that
// quorix --dump writes of it read back to the same processors.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "dump_reader.h"
#include "machine_dump.h"
#include "machine_dump_writer.h"
#include "fuzz_check.h"
#include "fuzz_processor.h"
#include "isa_checks.h"
#include "quorix.h"
#include "snapshot_checks.h"

namespace {

using quorix::replay::ProcessorRecording;
using quorix::replay::DumpFormat;
using quorix::replay::DumpStream;
using quorix::replay::ReadStatus;

quorix::QUORIX snapshot;
ProcessorRecording dump;
ProcessorRecording pieces_dump;
quorix::replay::MachineRecording machine;
quorix::replay::MachineRecording machine_again;
quorix::RecordedProcessor views[quorix::MachineCapacity];
quorix::RecordedProcessor views_again[quorix::MachineCapacity];

int line_count(const char* data, std::size_t size) {
    int lines = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == '\n') ++lines;
    return size > 0 && data[size - 1] != '\n' ? lines + 1 : lines;
}

// A refusal: no records, and the line and facts that its message names.
void check_refusal(std::size_t size, const ProcessorRecording& dump, const quorix::replay::ReadResult& result) {
    FUZZ_CHECK(dump.count == 0);
    FUZZ_CHECK(result.status != ReadStatus::CannotOpen && result.status != ReadStatus::CannotRead);
    const bool ends_early =
        result.status == ReadStatus::ShortOfLeaf || result.status == ReadStatus::ShortOfRecords;
    const bool duplicate = result.status == ReadStatus::DuplicateRecord;
    const bool names_a_line = result.status == ReadStatus::MalformedLine ||
                              result.status == ReadStatus::MixedFormats || duplicate ||
                              result.status == ReadStatus::LineTooLong ||
                              result.status == ReadStatus::NoLeaf0 || ends_early;
    if (names_a_line) FUZZ_CHECK(result.line >= 1);
    const bool past_limit = result.status == ReadStatus::TooLarge ||
                            result.status == ReadStatus::NoRegisterLineInLimit;
    FUZZ_CHECK(!past_limit || size > quorix::replay::MaxDumpBytes);
    if (result.status == ReadStatus::NoRegisterLineInLimit) FUZZ_CHECK(result.line == 0);
    FUZZ_CHECK(result.status != ReadStatus::ShortOfLeaf || result.leaf != 0);
    FUZZ_CHECK(result.status == ReadStatus::ShortOfLeaf || duplicate || result.leaf == 0);
    FUZZ_CHECK(duplicate || result.subleaf == 0);
    FUZZ_CHECK(result.status != ReadStatus::ShortOfRecords ||
               static_cast<std::uint32_t>(result.records_found) < result.records_announced);
}

// Whether the records reach the largest leaf that the range at base
// announces, where it announces one that a scan walks.
bool reaches_announced_end(const ProcessorRecording& dump, std::uint32_t base) {
    const quorix::InfoRecord* head = quorix::replay::find_entry(dump, base, 0);
    if (head == nullptr) return true;
    const std::uint32_t last = head->regs[quorix::EAX];
    if (last <= base || last - base > quorix::MaxLeafOffset) return true;
    for (int i = 0; i < dump.count; ++i)
        if (dump.entries[i].leaf >= last) return true;
    return false;
}

void check_read(const char* data, std::size_t size, const ProcessorRecording& dump,
                const quorix::replay::ReadResult& result) {
    const char* text = quorix::replay::status_text(result.status);
    FUZZ_CHECK(text != nullptr && text[0] != '\0');
    FUZZ_CHECK(result.line >= 0 && result.line <= line_count(data, size));
    if (result.status != ReadStatus::Ok) {
        check_refusal(size, dump, result);
        return;
    }
    FUZZ_CHECK(dump.count >= 1 && dump.count <= quorix::replay::RecordingCapacity);
    FUZZ_CHECK(dump.format != DumpFormat::None);
    FUZZ_CHECK(quorix::replay::find_entry(dump, 0, 0) != nullptr);
    // A dump that reads does not end before what it announces, but where
    // an InstLatx64 writer's walk ended before.
    FUZZ_CHECK(dump.walk_ended ||
               (reaches_announced_end(dump, 0) && reaches_announced_end(dump, 0x80000000u)));
    FUZZ_CHECK(!dump.walk_ended || dump.format == DumpFormat::InstLat);
    for (int i = 0; i < dump.count; ++i) {
        const quorix::InfoRecord& entry = dump.entries[i];
        FUZZ_CHECK(quorix::replay::find_entry(dump, entry.leaf, entry.subleaf) == &entry);
    }
}

bool same_records(const quorix::InfoRecord* a, const quorix::InfoRecord* b, int count) {
    for (int i = 0; i < count; ++i) {
        if (a[i].leaf != b[i].leaf || a[i].subleaf != b[i].subleaf || a[i].regs != b[i].regs) {
            return false;
        }
    }
    return true;
}

bool same_processor(const quorix::RecordedProcessor& a, const quorix::RecordedProcessor& b) {
    return a.number == b.number && a.count == b.count && a.system.has_xcr0 == b.system.has_xcr0 &&
           a.system.xcr0 == b.system.xcr0 && a.system.tile_grantable == b.system.tile_grantable &&
           a.system.user_shadow_stacks == b.system.user_shadow_stacks &&
           same_records(a.records, b.records, a.count);
}

// The tables of a machine dump that reads: each processor's records in
// their place, with a record of leaf 0.
void check_machine_tables(const quorix::replay::MachineRecording& m) {
    FUZZ_CHECK(m.processor_count >= 1 && m.processor_count <= quorix::MachineCapacity);
    FUZZ_CHECK(m.processors_in_file >= m.processor_count);
    FUZZ_CHECK(m.start[0] == 0 && m.start[m.processor_count] == m.count);
    FUZZ_CHECK(m.count <= quorix::replay::MachineRecordingCapacity && m.format != DumpFormat::None);
    for (int i = 0; i < m.processor_count; ++i) {
        const int records = m.start[i + 1] - m.start[i];
        FUZZ_CHECK(records >= 1 && records <= quorix::replay::RecordingCapacity);
        FUZZ_CHECK(quorix::find_record(m.entries + m.start[i], records, 0, 0) != nullptr);
    }
}

std::string written;
void append(void*, const char* bytes, std::size_t size) { written.append(bytes, size); }

// The written dump of the processors reads back to the same ones.
void check_written(int count) {
    written.clear();
    quorix::replay::write_machine_dump(quorix::Sink{append, nullptr}, views, count);
    const quorix::replay::ReadResult result =
        quorix::replay::read_machine_dump(written.data(), written.size(), machine_again);
    FUZZ_CHECK(result.status == ReadStatus::Ok);
    FUZZ_CHECK(quorix::replay::recorded_processors(machine_again, views_again,
                                                   quorix::MachineCapacity) == count);
    for (int i = 0; i < count; ++i) FUZZ_CHECK(same_processor(views[i], views_again[i]));
}

// Every processor of the bytes. Where they read, the first processor is the
// one that read_dump gave.
void check_machine(const char* bytes, std::size_t size, const quorix::replay::ReadResult& first) {
    const quorix::replay::ReadResult result = quorix::replay::read_machine_dump(bytes, size, machine);
    FUZZ_CHECK(quorix::replay::status_text(result.status)[0] != '\0');
    FUZZ_CHECK(result.line >= 0 && result.line <= line_count(bytes, size));
    if (result.status != ReadStatus::Ok) {
        FUZZ_CHECK(machine.processor_count == 0 && machine.count == 0);
        return;
    }
    check_machine_tables(machine);
    FUZZ_CHECK(first.status == ReadStatus::Ok && dump.count == machine.start[1]);
    FUZZ_CHECK(same_records(dump.entries, machine.entries, dump.count));
    check_written(quorix::replay::recorded_processors(machine, views, quorix::MachineCapacity));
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
    check_machine(bytes, size, result);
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
