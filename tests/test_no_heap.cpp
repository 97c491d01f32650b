// The library allocates nothing: the refresh, every lookup, the direct
// functions, the report and the dump readers run on this processor while
// every allocation of this program is counted. The global operator new and,
// outside sanitizer builds (whose runtime owns malloc), malloc and its
// relatives are replaced by counting versions that hand on to the C library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dump_reader.h"
#include "machine_dump.h"
#include "machine_dump_writer.h"
#include "field_table.h"
#include "quorix.h"
#include "quorix_direct.h"
#include "report.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORIX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORIX_SANITIZED 1
#endif
#endif

namespace {

bool counting = false;
int allocations = 0;

void note_allocation() {
    if (counting) ++allocations;
}

}  // namespace

#if !defined(QUORIX_SANITIZED)
// glibc's own allocator under its internal names, so that the counting
// versions below can hand on to it. The names are the C library's and so are
// the functions replaced; their parameters keep plain names.
// NOLINTBEGIN(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp)
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t align, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    note_allocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    note_allocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    note_allocation();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    note_allocation();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    note_allocation();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    note_allocation();
    void* p = __libc_memalign(align, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
// NOLINTEND(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp)
#endif

namespace {

// The C library's allocator, without counting a second time.
void* uncounted_malloc(std::size_t size) {
#if defined(QUORIX_SANITIZED)
    return std::malloc(size);
#else
    return __libc_malloc(size);
#endif
}

}  // namespace

void* operator new(std::size_t size) {
    note_allocation();
    void* p = uncounted_malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation();
    return uncounted_malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace quorix;

// Allocations made while body runs. Standard output goes to /dev/null
// meanwhile: the report is run for its work, not its text. Its buffer was
// allocated by the first output of this program, before any measurement.
template <typename Body>
int allocations_during(Body body) {
    std::printf("%s", "");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);

    allocations = 0;
    counting = true;
    body();
    std::fflush(stdout);
    counting = false;

    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
    return allocations;
}

QUORIX snapshot;  // 6 KiB: static, as the shared instance is
replay::ProcessorRecording dump;
replay::MachineRecording machine_dump;
RecordedProcessor recorded[2];

void* volatile kept;  // so that the allocations of the counter's test stay

TEST(NoHeap, TheCounterSeesAllocations) {
    EXPECT_EQ(allocations_during([] { kept = ::operator new(16); }), 1);
    ::operator delete(kept);
#if !defined(QUORIX_SANITIZED)
    EXPECT_EQ(allocations_during([] { kept = std::malloc(16); }), 1);
    std::free(kept);
#endif
}

TEST(NoHeap, RefreshAndEveryLookup) {
    const int n = allocations_during([] {
        snapshot.Refresh();
        QUORIX::Shared();
        std::int32_t hw = 0;
        snapshot.DetectMMX(&hw);
        snapshot.DetectSSE(&hw);
        snapshot.DetectAVX(nullptr);
        RegSet regs{};
        for (int i = 0; i < snapshot.InfoCount(); ++i) {
            snapshot.FindRecord(snapshot.Info[i].leaf, snapshot.Info[i].subleaf);
            snapshot.CopyRegs(&regs, snapshot.Info[i].leaf, snapshot.Info[i].subleaf);
        }
        snapshot.CopyRegs(&regs, 0x7FFFFFFF, 0);  // a leaf that no processor has
        for (const FieldDescriptor& row : FieldTable) snapshot.Field(row.code);
    });
    EXPECT_EQ(n, 0);
    EXPECT_GT(snapshot.InfoCount(), 1);  // the scan did run
}

TEST(NoHeap, DirectFunctions) {
    char text[49];
    std::int32_t levels = 0;
    const int n = allocations_during([&] {
        query_vendor(text);
        query_brand(text);
        std::int32_t hw = 0;
        levels = mmx_level(&hw) + sse_level(&hw) + avx_level(nullptr);
        for (const FieldDescriptor& row : FieldTable) query_field(row.code);
    });
    EXPECT_EQ(n, 0);
    EXPECT_GE(levels, 0);
}

TEST(NoHeap, Report) {
    snapshot.Refresh();
    const int n = allocations_during([] {
        PrintReport(snapshot);
        DumpRecords(QUORIX::Shared());
    });
    EXPECT_EQ(n, 0);
}

TEST(NoHeap, DumpReaders) {
    const char* const dumps[] = {
        "0x00000000[0]:\t00000001\t756E6547\t6C65746E\t49656E69\n"
        "0x00000001[0]:\t000306A9\t00100800\t7FBAE3FF\tBFEBFBFF\n",
        "CPU 0:\n"
        "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
        "   0x00000001 0x00: eax=0x000306a9 ebx=0x00100800 ecx=0x7fbae3ff edx=0xbfebfbff\n"
        "   0x80000000 0x00: eax=0x80000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n",
        "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69 [SL 00]\n"
        "CPUID 00000001: 000306A9-00100800-7FBAE3FF-BFEBFBFF\n",
        "0x00000000[0]:\tnot a register line\n",
        // JSON, read whole and parsed in place: a member skipped at depth,
        // and a document that is not valid JSON.
        "{\"xcr0\": \"0x00000000000002E7\", \"topology\": {\"caches\": [{\"level\": 1, \"type\": \"data\"}]},\n"
        " \"records\": [{\"leaf\": 0, \"subleaf\": 0, \"eax\": 1, \"ebx\": 1970169159, \"ecx\": 1818588270, "
        "\"edx\": 1231384169},\n"
        "  {\"leaf\": 1, \"subleaf\": 0, \"eax\": 198313, \"ebx\": 1050624, \"ecx\": 2142954495, "
        "\"edx\": 3219913727}]}\n",
        "{\"records\": [{\"leaf\": 0, \"brand\": \"\\u00e9\\q\"}]}",
    };
    for (const char* text : dumps) {
        replay::ReadResult result{};
        const int n = allocations_during(
            [&] { result = replay::read_dump(text, std::strlen(text), dump); });
        EXPECT_EQ(n, 0) << text;
        EXPECT_NE(result.status, replay::ReadStatus::TooLarge);
    }
}

// Every processor of a dump, and the dump written again.
TEST(NoHeap, MachineRecording) {
    const char* const text =
        "CPU 0:\n"
        "   0x00000000 0x00: eax=0x00000000 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
        "   0x80000000 0x00: eax=0x80000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n"
        "CPU 1:\n"
        "   0x00000000 0x00: eax=0x00000000 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
        "   0x80000000 0x00: eax=0x80000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000\n";
    replay::ReadResult result{};
    int count = 0;
    std::size_t written = 0;
    const int n = allocations_during([&] {
        result = replay::read_machine_dump(text, std::strlen(text), machine_dump);
        count = replay::recorded_processors(machine_dump, recorded, 2);
        const Sink counting{[](void* context, const char*, std::size_t size) {
                                *static_cast<std::size_t*>(context) += size;
                            },
                            &written};
        replay::write_machine_dump(counting, recorded, count);
    });
    EXPECT_EQ(n, 0);
    EXPECT_EQ(result.status, replay::ReadStatus::Ok);
    EXPECT_EQ(count, 2);
    // The two processors were written.
    EXPECT_GT(static_cast<int>(written), static_cast<int>(sizeof "CPU 0:"));
}

}  // namespace
