// A float loop that GCC vectorizes with the widest vectors that -march allows.
#include <stdio.h>
#define N 1024
float a[N], b[N], c[N];
int main(int argc, char** argv) {
    (void)argv;
    for (int i = 0; i < N; ++i) { a[i] = (float)(i + argc); b[i] = (float)(2 * i); }
    for (int i = 0; i < N; ++i) c[i] = a[i] * b[i] + c[i] * 0.5f;
    float s = 0;
    for (int i = 0; i < N; ++i) s += c[i];
    printf("%g\n", s);
    return 0;
}
