#include "platform/media/LibraryLogs.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace media {

namespace {

// A library's text without its line ends, tagged with the library.
void emit(ns::log::Level level, std::string_view library, std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return;
    }
    std::string line(library);
    line += ": ";
    line += text;
    ns::log::write(level, line);
}

// The decoding errors since the last summary.
struct DecodeErrors {
    std::mutex mutex;
    long count = 0;
    std::string first;
};

DecodeErrors& decodeErrors() {
    static auto* errors = new DecodeErrors; // decoders of cores still shutting down may log at exit
    return *errors;
}

// A decoder's error: counted below debug level (false), written in full at debug level (true).
bool writesDecodeError(std::string_view library, std::string_view text) {
    if (ns::log::enabled(ns::log::Level::Debug)) {
        return true;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    auto& errors = decodeErrors();
    std::lock_guard lock(errors.mutex);
    if (errors.count++ == 0) {
        errors.first = std::string(library) + ": " + std::string(text);
    }
    return false;
}

// A decoder's context, or the codec context a demuxer's parser reads the same broken stream with.
bool isDecoder(void* context) {
    const AVClass* avClass = context ? *static_cast<const AVClass* const*>(context) : nullptr;
    if (!avClass) {
        return false;
    }
    const AVClassCategory category = avClass->get_category ? avClass->get_category(context) : avClass->category;
    return category == AV_CLASS_CATEGORY_DECODER ||
           (avClass->class_name && std::string_view(avClass->class_name) == "AVCodecContext");
}

// ALSA's messages come from probing the configured cards; the players report what failed for them.
void alsaMessage(const char* file, int line, const char* function, int err, const char* format, ...) {
    if (!ns::log::enabled(ns::log::Level::Debug)) {
        return;
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string where =
        std::string(file ? file : "?") + ":" + std::to_string(line) + " (" + (function ? function : "?") + ")";
    if (err != 0) {
        where += " " + std::string(snd_strerror(err));
    }
    emit(ns::log::Level::Debug, "alsa", where + ": " + text);
}

void ffmpegMessage(void* context, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) {
        return;
    }
    const bool error = level <= AV_LOG_ERROR;
    if (!error && !ns::log::enabled(ns::log::Level::Debug)) {
        return;
    }
    // FFmpeg may write one line in several calls; the prefix ("[http @ 0x...]") comes with a line's first piece.
    thread_local int printPrefix = 1;
    thread_local std::string pending;
    char piece[1024];
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(context, level, format, copy, piece, sizeof piece, &printPrefix);
    va_end(copy);
    pending += piece;
    if (pending.empty() || pending.back() != '\n') {
        return;
    }
    if (!error || !isDecoder(context) || writesDecodeError("ffmpeg", pending)) {
        emit(error ? ns::log::Level::Error : ns::log::Level::Debug, "ffmpeg", pending);
    }
    pending.clear();
}

void sdlMessage(void*, int, SDL_LogPriority priority, const char* message) {
    emit(priority >= SDL_LOG_PRIORITY_ERROR ? ns::log::Level::Error : ns::log::Level::Debug, "sdl",
         message ? message : "");
}

bool startsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

} // namespace

void routeLibraryLogs() {
    snd_lib_error_set_handler(&alsaMessage);
    SDL_LogSetOutputFunction(&sdlMessage, nullptr);
    if (ns::log::enabled(ns::log::Level::Debug)) {
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_DEBUG);
    }
}

void routeFFmpegLog() {
    av_log_set_callback(&ffmpegMessage);
}

const char* mpvLogLevel() {
    return ns::log::enabled(ns::log::Level::Debug) ? "v" : "error";
}

void logMpvMessage(std::string_view prefix, std::string_view level, std::string_view text) {
    const bool failure = level == "fatal" || level == "error";
    // Audio outputs that cannot open a device: the player falls back to none and plays on.
    const bool audio = startsWith(prefix, "ao") || text.find("audio device") != std::string_view::npos;
    const auto at = failure && !audio ? ns::log::Level::Error : ns::log::Level::Debug;
    if (!ns::log::enabled(at)) {
        return;
    }
    std::string library = "mpv";
    if (!prefix.empty()) {
        library += "/" + std::string(prefix);
    }
    // Its video and audio decoders' wrappers.
    const bool decoder = prefix == "vd" || prefix == "ad";
    if (at == ns::log::Level::Error && decoder && !writesDecodeError(library, text)) {
        return;
    }
    emit(at, library, text);
}

void summariseDecodeErrors() {
    long count = 0;
    std::string first;
    {
        auto& errors = decodeErrors();
        std::lock_guard lock(errors.mutex);
        count = std::exchange(errors.count, 0);
        first = std::move(errors.first);
        errors.first.clear();
    }
    if (count > 0) {
        ns::log::error("media: " + std::to_string(count) + (count == 1 ? " decoding error" : " decoding errors") +
                       " in this play, the first: " + first);
    }
}

} // namespace media
