// Bare libmpv on one address, for benchmarks that run the app as a whole process: prints the milliseconds from
// mpv_create to the first frame rendered into memory (started playing), or "failed".
//
// usage: bench_bare_mpv URL [paused]   ("paused": loaded paused and played once loaded, as the movie player does)

#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/BareMpvFirstFrame.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL [paused]\n", argv[0]);
        return 2;
    }
#if defined(__GLIBC__)
    // The allocator as the movie player sets it up (platform/media/MpvHandle.cpp), before any thread starts.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    const bool paused = argc > 2 && std::strcmp(argv[2], "paused") == 0;
    const double seconds =
        bench::bareFirstFrame(argv[1], paused ? bench::BareStart::PausedThenPlay : bench::BareStart::Playing);
    if (seconds < 0) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("first_frame_ms %.1f\n", seconds * 1000);
    return 0;
}
