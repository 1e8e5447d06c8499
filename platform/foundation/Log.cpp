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

// The length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// The text with its control characters (C0, DEL, C1) and the bytes of no UTF-8 character written as "\n", "\r",
// "\t" or "\xNN": text from outside (a file's key, a server's message) cannot start a line of its own or steer the
// terminal.
std::string escapedControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
        } else if (const std::size_t length = c >= 0x80 ? utf8Length(text, i) : 0; length != 0) {
            // C1 controls (U+0080 to U+009F) move a terminal's cursor as the C0 ones do.
            const bool c1 = c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
            if (c1) {
                appendHex(out, static_cast<unsigned char>(text[i + 1]));
            } else {
                out.append(text.substr(i, length));
            }
            i += length;
        } else {
            appendHex(out, c); // a C0 control, DEL, or a byte of no character
            ++i;
        }
    }
    return out;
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
    std::string line = escapedControls(redacted(text));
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
