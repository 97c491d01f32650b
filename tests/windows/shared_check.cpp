// The first Shared() calls of many threads at once, on Windows: twelve
// threads released together each call Shared(); every one must get the same
// instance, complete as a refresh of a local snapshot on one thread (the
// records' leaves and sub-leaves, the largest leaves, the strings and the
// levels; the registers of some leaves differ from core to core). A hybrid
// part's cores may store other records (Meteor Lake's low-power E-cores have
// no level 3 cache): the race keeps to the processors whose refresh is alike
// to that on the first one. One race per process: the caller runs the
// program again and again. Prints one line; exit status 1 when the race went
// wrong.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "quorix.h"

namespace {

using quorix::QUORIX;

constexpr int Callers = 12;
std::atomic<int> arriving{Callers};
const QUORIX* got[Callers];

DWORD WINAPI call_shared(void* slot) {
    arriving.fetch_sub(1);
    while (arriving.load() > 0) SwitchToThread();
    got[reinterpret_cast<std::uintptr_t>(slot)] = &QUORIX::Shared();
    return 0;
}

const char* difference(const QUORIX& expected, const QUORIX& actual) {
    if (expected.InfoCount() != actual.InfoCount()) return "another record count";
    for (int i = 0; i < expected.InfoCount(); ++i) {
        if (expected.Info[i].leaf != actual.Info[i].leaf ||
            expected.Info[i].subleaf != actual.Info[i].subleaf)
            return "another record";
    }
    if (expected.LFuncStd() != actual.LFuncStd() || expected.LFuncExt() != actual.LFuncExt())
        return "other largest leaves";
    if (std::strcmp(expected.Vendor(), actual.Vendor()) != 0 ||
        std::strcmp(expected.Brand(), actual.Brand()) != 0 ||
        expected.BrandTrim() - expected.Brand() != actual.BrandTrim() - actual.Brand())
        return "other strings";
    if (expected.MMX() != actual.MMX() || expected.HwMMX() != actual.HwMMX() ||
        expected.SSE() != actual.SSE() || expected.HwSSE() != actual.HwSSE() ||
        expected.AVX() != actual.AVX() || expected.HwAVX() != actual.HwAVX())
        return "other levels";
    return nullptr;
}

QUORIX first;
QUORIX here;

// Confines the process to the processors whose refresh is alike to that on
// the first one it may use, and returns how many they are; where the
// affinity cannot be set it stays (0).
int keep_to_alike_processors() {
    DWORD_PTR allowed = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system)) return 0;
    DWORD_PTR alike = 0;
    for (unsigned cpu = 0; cpu < 8 * sizeof(DWORD_PTR); ++cpu) {
        const DWORD_PTR one = DWORD_PTR{1} << cpu;
        if ((allowed & one) == 0 || SetThreadAffinityMask(GetCurrentThread(), one) == 0) continue;
        QUORIX& snapshot = alike == 0 ? first : here;
        snapshot.Refresh();
        if (alike == 0 || difference(first, here) == nullptr) alike |= one;
    }
    if (alike == 0 || !SetProcessAffinityMask(GetCurrentProcess(), alike)) {
        SetThreadAffinityMask(GetCurrentThread(), allowed);
        return 0;
    }
    SetThreadAffinityMask(GetCurrentThread(), alike);
    int count = 0;
    for (; alike != 0; alike &= alike - 1) ++count;
    return count;
}

}  // namespace

int main() {
    const int processors = keep_to_alike_processors();
    QUORIX reference;
    reference.Refresh();
    HANDLE threads[Callers];
    for (int i = 0; i < Callers; ++i) {
        threads[i] = CreateThread(nullptr, 0, call_shared,
                                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)), 0,
                                  nullptr);
        if (threads[i] == nullptr) {
            std::printf("FAIL no thread\n");
            return 1;
        }
    }
    WaitForMultipleObjects(Callers, threads, TRUE, INFINITE);
    for (HANDLE t : threads) CloseHandle(t);
    const char* wrong = nullptr;
    for (const QUORIX* instance : got)
        if (instance != got[0]) wrong = "callers got different instances";
    if (wrong == nullptr) wrong = difference(reference, *got[0]);
    if (wrong != nullptr) {
        std::printf("FAIL %s\n", wrong);
        return 1;
    }
    std::printf("ok   %d callers on %d alike processors, one complete instance\n", Callers,
                processors);
    return 0;
}
