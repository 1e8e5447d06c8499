#pragma once

// The libraries under the players write their own diagnostics: ALSA (its error handler), FFmpeg (av_log), SDL (its
// log output) and libmpv (its log messages). Each is routed into ns::log, so every line on stderr is the app's:
// errors at error level, everything else (the probing of absent sound cards included) at debug level. A damaged
// film makes the decoders report every broken picture and sound frame, hundreds a second: below debug level those
// are counted, and summarised in one error line when the play ends.
//
// Threads: any; the libraries call the handlers from their own threads.

#include <string_view>

namespace media {

// Installs the ALSA and SDL routes. Call once at start, before the first player or audio device; SDL's
// priorities follow the log's threshold at the time of the call.
void routeLibraryLogs();
// FFmpeg's route. FFmpeg's libraries open at their first call, and libavutil puts this route in place as it opens
// (platform/media/DeferredFFmpeg.cpp). libmpv puts its own av_log callback in place as each core is made and
// FFmpeg's default one (which writes every line to stderr) as each core is destroyed, so the making and the
// destruction of a core take it back.
void routeFFmpegLog();

// One message of libmpv's log (its module prefix, level name and text) into ns::log. Its audio outputs' failures
// are debug: a machine without a sound device plays the picture without sound on purpose.
void logMpvMessage(std::string_view prefix, std::string_view level, std::string_view text);
// Writes how many decoding errors were counted since the last summary, with the first of them, as one error
// line (nothing when none were). The players call it as a play ends; the count is the process's, so plays running
// side by side share it.
void summariseDecodeErrors();

// The level libmpv is asked for, from the log's threshold ("v" with debug, else "error").
const char* mpvLogLevel();

} // namespace media
