#include "platform/foundation/Log.h"

#include "platform/foundation/Strings.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ns::log {

namespace {

Level initialLevel() {
    if (const char* env = std::getenv("QIRO_LOG"); env && *env) {
        if (auto level = levelFromName(env)) {
            return *level;
        }
    }
    return Level::Warning;
}

std::atomic<int>& current() {
    static std::atomic<int> level{static_cast<int>(initialLevel())};
    return level;
}

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

Sink& sink() {
    static Sink s;
    return s;
}

const char* nameOf(Level level) {
    switch (level) {
    case Level::Error:
        return "error";
    case Level::Warning:
        return "warning";
    case Level::Info:
        return "info";
    case Level::Debug:
        return "debug";
    }
    return "?";
}

} // namespace

Level threshold() {
    return static_cast<Level>(current().load());
}

void setThreshold(Level level) {
    current().store(static_cast<int>(level));
}

std::optional<Level> levelFromName(std::string_view name) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (Level level : {Level::Error, Level::Warning, Level::Info, Level::Debug}) {
        if (lower == nameOf(level)) {
            return level;
        }
    }
    return std::nullopt;
}

bool applyEnvironment() {
    const char* env = std::getenv("QIRO_LOG");
    if (!env || !*env) {
        return true;
    }
    auto level = levelFromName(env);
    if (level) {
        setThreshold(*level);
    }
    return level.has_value();
}

bool enabled(Level level) {
    return static_cast<int>(level) <= current().load();
}

std::string redacted(std::string_view text) {
    // redactURL blanks secret parameters wherever they stand: in URLs, query and form bodies, or plain
    // "key=value" text.
    return ns::redactURL(text);
}

void write(Level level, std::string_view text) {
    if (!enabled(level)) {
        return;
    }
    std::string line = redacted(text);
    std::lock_guard lock(mutex());
    if (sink()) {
        sink()(level, line);
        return;
    }
    std::fprintf(stderr, "qiro: %s: %s\n", nameOf(level), line.c_str());
    std::fflush(stderr);
}

void setSink(Sink s) {
    std::lock_guard lock(mutex());
    sink() = std::move(s);
}

} // namespace ns::log
