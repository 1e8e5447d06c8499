#pragma once

// Debug lines of the software player. They are logged (ns::log, debug level) only when QIRO_MEDIA_LOG is set in
// the environment as well: the engine logs every step of every playback, far too much even for --verbose.

#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

inline bool nqMediaLogEnabled() {
    static const bool enabled = std::getenv("QIRO_MEDIA_LOG") != nullptr;
    return enabled && ns::log::enabled(ns::log::Level::Debug);
}

__attribute__((format(printf, 1, 2))) inline void nqMediaLog(const char* format, ...) {
    if (!nqMediaLogEnabled()) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line = "player: ";
    if (length > 0) {
        const std::size_t start = line.size();
        line.resize(start + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data() + start, static_cast<std::size_t>(length) + 1, format, again);
        line.resize(start + static_cast<std::size_t>(length));
    }
    va_end(again);
    ns::log::debug(line);
}
