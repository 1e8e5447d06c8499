#pragma once

// ns::log: the one place the app's diagnostics go (stderr, one line each: "qiro: <level>: <text>"). Levels, most
// to least severe: error, warning, info, debug; lines below the threshold are dropped. The threshold starts at
// warning, or at the level $QIRO_LOG names ("error", "warning", "info", "debug"); the app's --verbose sets
// debug. Every "name=value" of a secret parameter (token, password, key, signature...; see ns::redactURL) has its
// value blanked, in URLs, bodies and plain text alike, so a request can be logged as it is; never pass a secret
// any other way.
//
// Threads: any; lines are written whole, in the order they were logged.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ns::log {

enum class Level { Error = 0, Warning = 1, Info = 2, Debug = 3 };

Level threshold();
void setThreshold(Level level);
// "error", "warning", "info", "debug" (any case); nullopt for anything else.
std::optional<Level> levelFromName(std::string_view name);
// Reads $QIRO_LOG; an unknown name leaves the threshold and answers false.
bool applyEnvironment();
bool enabled(Level level);

void write(Level level, std::string_view text);
inline void error(std::string_view text) {
    write(Level::Error, text);
}
inline void warning(std::string_view text) {
    write(Level::Warning, text);
}
inline void info(std::string_view text) {
    write(Level::Info, text);
}
inline void debug(std::string_view text) {
    write(Level::Debug, text);
}

// Tests: lines go to sink (after redaction and the threshold) instead of stderr; null puts stderr back.
using Sink = std::function<void(Level, const std::string&)>;
void setSink(Sink sink);

// The text with its secret parameters blanked (what write() prints).
std::string redacted(std::string_view text);

} // namespace ns::log
