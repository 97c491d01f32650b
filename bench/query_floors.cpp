// The direct queries beside their floors, in one process: each query's floor
// executes the query's own CPUID sequence (recorded through the counter from
// one call of the query, leaf and sub-leaf in order) and nothing else, so the
// ratio is what the query adds to its CPUIDs, whatever one costs here. Beside
// them isa_set_usable("avx2") and cpu_features' GetX86Info, where the
// library is installed (libcpu-features-dev).
//
//   quorix_query_floors [--rounds N] [--peer-cpuids N]
//       prints the table; exits 1 when a target is missed, 2 on an error.
//       --peer-cpuids: GetX86Info's CPUID executions, as the runner counted
//       them, for its row.
//   quorix_query_floors --once NAME
//       calls NAME once ("GetX86Info", or "none" for nothing) and exits, for
//       the runner to count its CPUIDs by stepping the whole program.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpuid_counter.h"
#include "field_code.h"
#include "quorix_direct.h"

#if defined(QUORIX_BENCH_CPU_FEATURES)
#include "cpuinfo_x86.h"
#endif

namespace {

// Keeps a value alive without a store the compiler could drop.
template <typename T>
void keep(const T& value) {
    __asm__ __volatile__("" : : "r,m"(value) : "memory");
}

template <std::int32_t (*Query)(std::int32_t*)>
void level_query() {
    std::int32_t hw = 0;
    keep(Query(&hw));
    keep(hw);
}

template <const char* Name>
void set_query() {
    std::int32_t hw = 0;
    keep(isa_set_usable(Name, &hw));
    keep(hw);
}

constexpr char Avx2[] = "avx2";
constexpr char Avx512f[] = "avx512f";
constexpr char Sse42[] = "sse4.2";

void field_query() { keep(query_field(quorix::code::AVX2)); }
void vendor_query() {
    char text[13];
    keep(query_vendor(text));
    keep(text);
}
void brand_query() {
    char text[49];
    keep(query_brand(text));
    keep(text);
}

#if defined(QUORIX_BENCH_CPU_FEATURES)
void cpu_features_info() {
    const cpu_features::X86Info info = cpu_features::GetX86Info();
    keep(info);
}
#endif

struct Query {
    const char* name;
    void (*call)();
};

const Query Queries[] = {
    {"isa_set_usable(\"avx2\")", set_query<Avx2>},
    {"isa_set_usable(\"avx512f\")", set_query<Avx512f>},
    {"isa_set_usable(\"sse4.2\")", set_query<Sse42>},
    {"avx_level", level_query<avx_level>},
    {"x86_64_level", level_query<x86_64_level>},
    {"avx10_version", level_query<avx10_version>},
    {"sse_level", level_query<sse_level>},
    {"mmx_level", level_query<mmx_level>},
    {"query_field(AVX2)", field_query},
    {"query_vendor", vendor_query},
    {"query_brand", brand_query},
};

constexpr double QueryTarget = 1.15;  // at most, x the query's own CPUIDs
constexpr double PeerTarget = 0.40;   // below, x GetX86Info

std::vector<bench::CpuidVisit> sequence_of(void (*call)()) {
    bench::start_recording();
    call();
    int count = 0;
    const bench::CpuidVisit* visits = bench::recorded_visits(&count);
    return {visits, visits + count};
}

// Executes the sequence and nothing else; the registers go to a sink.
volatile std::uint32_t sink;
void execute(const std::vector<bench::CpuidVisit>& visits) {
    for (const bench::CpuidVisit& visit : visits) {
        std::uint32_t a = 0, b = 0, c = 0, d = 0;
        __asm__ __volatile__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d)
                             : "0"(visit.leaf), "2"(visit.subleaf));
        sink = a ^ b ^ c ^ d;
    }
}

// One thing timed: the time of one call in each round.
struct Timed {
    std::vector<double> seconds;
    long calls = 0;  // per batch
};

template <typename Body>
double batch_seconds(Body body, long calls) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(calls);
}

// As many calls as make a batch of about 0.5 ms, at least one.
template <typename Body>
long calls_per_batch(Body body) {
    body();
    const double one = batch_seconds(body, 8);
    return std::max(1L, static_cast<long>(0.5e-3 / std::max(one, 1e-9)));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// A query and what it is held against, timed in turns.
struct Pair {
    std::string name;
    void (*query)();
    std::vector<bench::CpuidVisit> floor;  // empty: against the peer
    void (*peer)();
    Timed a, b;
};

int once(const char* name) {
    if (std::strcmp(name, "none") == 0) return 0;
#if defined(QUORIX_BENCH_CPU_FEATURES)
    if (std::strcmp(name, "GetX86Info") == 0) {
        cpu_features_info();
        return 0;
    }
#endif
    std::fprintf(stderr, "quorix_query_floors: nothing to call by the name %s\n", name);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 41;
    long peer_cpuids = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0 && i + 1 < argc) return once(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--peer-cpuids") == 0 && i + 1 < argc) {
            peer_cpuids = std::atol(argv[++i]);
        } else {
            std::fputs("usage: quorix_query_floors [--rounds N] [--peer-cpuids N] | --once NAME\n",
                       stderr);
            return 2;
        }
    }
    if (rounds < 1) return 2;

    std::vector<Pair> pairs;
    for (const Query& q : Queries) {
        Pair pair{q.name, q.call, sequence_of(q.call), nullptr, {}, {}};
        if (pair.floor.empty()) {
            std::fprintf(stderr, "%s executes no CPUID: no floor to hold it against\n", q.name);
            return 2;
        }
        pairs.push_back(pair);
    }
#if defined(QUORIX_BENCH_CPU_FEATURES)
    pairs.push_back(Pair{"isa_set_usable(\"avx2\") / GetX86Info", set_query<Avx2>, {},
                         cpu_features_info, {}, {}});
#endif

    for (Pair& p : pairs) {
        p.a.calls = calls_per_batch(p.query);
        p.b.calls = p.peer != nullptr ? calls_per_batch(p.peer)
                                      : calls_per_batch([&] { execute(p.floor); });
    }
    // The rounds take turns query-floor and floor-query, so that a drift in
    // the machine's speed falls on both alike. The counter checks that every
    // batch executes the recorded sequence's count.
    for (int r = 0; r < rounds; ++r) {
        for (Pair& p : pairs) {
            auto time_query = [&] {
                const std::uint64_t before = bench::cpuid_executions();
                p.a.seconds.push_back(batch_seconds(p.query, p.a.calls));
                const std::uint64_t executed = bench::cpuid_executions() - before;
                return p.peer != nullptr ||
                       executed == static_cast<std::uint64_t>(p.a.calls) * p.floor.size();
            };
            auto time_other = [&] {
                p.b.seconds.push_back(p.peer != nullptr
                                          ? batch_seconds(p.peer, p.b.calls)
                                          : batch_seconds([&] { execute(p.floor); }, p.b.calls));
            };
            bool same_count = true;
            if (r % 2 == 0) {
                same_count = time_query();
                time_other();
            } else {
                time_other();
                same_count = time_query();
            }
            if (!same_count) {
                std::fprintf(stderr, "%s executed another number of CPUIDs than its first call\n",
                             p.name.c_str());
                return 2;
            }
        }
    }

    std::printf("in one process: %d rounds of a batch of about 0.5 ms of each query and of what "
                "it is held against, in turns; medians of one call\n\n",
                rounds);
    std::printf("  %-38s %7s %10s %10s %7s   %-8s %s\n", "query / floor of its CPUIDs", "CPUIDs",
                "query us", "floor us", "ratio", "target", "result");
    int misses = 0;
    for (const Pair& p : pairs) {
        const double a = median(p.a.seconds) * 1e6, b = median(p.b.seconds) * 1e6;
        const double ratio = a / b;
        const bool peer = p.peer != nullptr;
        const bool met = peer ? ratio < PeerTarget : ratio <= QueryTarget;
        misses += met ? 0 : 1;
        if (peer) {
            std::printf("\n  %-38s %7s %10s %10s %7s   %-8s %s\n", "set query / peer",
                        "CPUIDs", "query us", "peer us", "ratio", "target", "result");
            const std::string counts =
                std::to_string(sequence_of(p.query).size()) + " / " +
                (peer_cpuids >= 0 ? std::to_string(peer_cpuids) : std::string("?"));
            std::printf("  %-38s %7s %10.3f %10.3f %7.3f   <  %.2f  %s\n", p.name.c_str(),
                        counts.c_str(), a, b, ratio, PeerTarget, met ? "PASS" : "MISS");
        } else {
            std::printf("  %-38s %7zu %10.3f %10.3f %7.3f   <= %.2f  %s\n", p.name.c_str(),
                        p.floor.size(), a, b, ratio, QueryTarget, met ? "PASS" : "MISS");
        }
    }
#if !defined(QUORIX_BENCH_CPU_FEATURES)
    std::printf("\n  isa_set_usable(\"avx2\") / GetX86Info: skipped (cpu_features is not "
                "installed: libcpu-features-dev)\n");
#endif
    std::printf("\n  in-process targets: %s\n",
                misses != 0 ? (std::to_string(misses) + " missed").c_str() : "all met");
    return misses != 0 ? 1 : 0;
}
