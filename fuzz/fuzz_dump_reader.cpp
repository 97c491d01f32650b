// The replay tool's readers on arbitrary bytes: a clear status, or a dump
// whose report prints; never a read outside the bytes handed in.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dump_reader.h"
#include "fuzz_check.h"
#include "platform_replay.h"
#include "quorix.h"
#include "snapshot_checks.h"

namespace {

using quorix::replay::Dump;
using quorix::replay::DumpFormat;
using quorix::replay::ReadStatus;

quorix::QUORIX snapshot;

int line_count(const char* data, std::size_t size) {
    int lines = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == '\n') ++lines;
    return size > 0 && data[size - 1] != '\n' ? lines + 1 : lines;
}

void check_read(const char* data, std::size_t size, const Dump& dump,
                const quorix::replay::ReadResult& result) {
    const char* text = quorix::replay::status_text(result.status);
    FUZZ_CHECK(text != nullptr && text[0] != '\0');
    FUZZ_CHECK(result.line >= 0 && result.line <= line_count(data, size));
    if (result.status != ReadStatus::Ok) {
        FUZZ_CHECK(dump.count == 0);
        if (result.status == ReadStatus::MalformedLine) FUZZ_CHECK(result.line >= 1);
        FUZZ_CHECK(result.status != ReadStatus::TooLarge || size > quorix::replay::MaxDumpBytes);
        return;
    }
    FUZZ_CHECK(dump.count >= 1 && dump.count <= quorix::replay::DumpCapacity);
    FUZZ_CHECK(dump.format != DumpFormat::None);
    for (int i = 0; i < dump.count; ++i) {
        const quorix::InfoRecord& entry = dump.entries[i];
        FUZZ_CHECK(quorix::replay::find_entry(dump, entry.leaf, entry.subleaf) == &entry);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer hands in exactly size bytes, so a read past them is caught.
    const char* bytes = reinterpret_cast<const char*>(data);
    Dump& dump = quorix::replay::replayed_dump();
    const quorix::replay::ReadResult result = quorix::replay::read_dump(bytes, size, dump);
    check_read(bytes, size, dump, result);
    if (result.status == ReadStatus::Ok) {
        fuzz::refresh_checked(snapshot);
        fuzz::report_checked(snapshot);
    }
    return 0;
}
