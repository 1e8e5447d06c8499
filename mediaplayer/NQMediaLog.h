#pragma once

// Debug lines of the software player. They go to the console only when QIRO_MEDIA_LOG is set in the
// environment: the engine logs every step of every playback, far too much for a normal run.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

inline bool nqMediaLogEnabled() {
    static const bool enabled = std::getenv("QIRO_MEDIA_LOG") != nullptr;
    return enabled;
}

__attribute__((format(printf, 1, 2))) inline void nqMediaLog(const char* format, ...) {
    if (!nqMediaLogEnabled()) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    std::fputs("qiro: player: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}
