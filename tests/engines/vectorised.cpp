// Loops that GCC at -O3 vectorises with the widest sets a -march lets it
// use (float multiply-add, integer multiply and shift, a reduction), and
// the scalar instructions a name enables (POPCNT, TZCNT of BMI, LZCNT):
// built for a -march, it faults on a processor that lacks one of them.
// Prints its sums, the same on every processor it runs on.
#include <cstdint>
#include <cstdio>

namespace {

constexpr int N = 4096;
float a[N], b[N], c[N], d[N];
std::int32_t x[N], y[N], z[N];
std::uint64_t w[N];
std::uint32_t u[N];

}  // namespace

int main(int argc, char**) {
    // From argc, so that nothing folds at compile time.
    for (int i = 0; i < N; ++i) {
        b[i] = static_cast<float>(i * argc);
        c[i] = 0.5f * static_cast<float>(i);
        d[i] = 1.0f;
        x[i] = i * argc;
        y[i] = 3 * i + argc;
        w[i] = static_cast<std::uint64_t>(i + argc) * 0x9E3779B97F4A7C15ull;
        u[i] = static_cast<std::uint32_t>(w[i] >> 7);
    }
    for (int i = 0; i < N; ++i) a[i] = b[i] * c[i] + d[i];
    for (int i = 0; i < N; ++i) z[i] = x[i] * y[i] + (x[i] >> 3);
    std::uint64_t bits = 0;
    for (int i = 0; i < N; ++i) bits += static_cast<std::uint64_t>(__builtin_popcountll(w[i]));
    for (int i = 0; i < N; ++i) u[i] = static_cast<std::uint32_t>(__builtin_popcount(u[i]));
    for (int i = 0; i < N; ++i) bits += static_cast<std::uint64_t>(__builtin_ctzll(w[i] | 1ull << 40));
    for (int i = 0; i < N; ++i) bits += static_cast<std::uint64_t>(__builtin_clzll(w[i] | 1));
    double s = 0;
    long long t = 0;
    for (int i = 0; i < N; ++i) {
        s += static_cast<double>(a[i]);
        t += z[i] + static_cast<long long>(u[i]);
    }
    std::printf("%.17g %lld %llu\n", s, t, static_cast<unsigned long long>(bits));
    return 0;
}
