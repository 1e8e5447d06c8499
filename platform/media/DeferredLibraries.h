#pragma once

// The libraries only playing, thumbnails and the camera use (libmpv with its many dependencies, FFmpeg's
// libavutil, libavcodec, libavformat, libswscale and libswresample with their codecs, libavdevice with FFmpeg's
// filters) are opened at their first call rather than when the program starts: the loader's work for them was a
// good part of the start before the first frame. Their C functions are defined in DeferredLibraries.cpp and
// DeferredFFmpeg.cpp and forward to the opened library. Without the library, mpv_create and
// mpv_client_api_version answer null and 0, the calls that need a handle MPV_ERROR_NOT_IMPLEMENTED; FFmpeg's
// functions answer AVERROR(ENOSYS), null or 0 (its version texts say it is missing), and the camera finds no
// capture format; the failure is logged once. FFmpeg's log route (media::routeFFmpegLog) is put in place as
// libavutil opens, before FFmpeg can write anything.
//
// Threads: any; each library is opened once.

#include <chrono>

namespace media {

// Opens the player's library on a thread of its own after the delay, so the first play does not wait for it.
// Call once the first frame is up (or, with a delay, when it is about to be drawn): loading it takes the
// loader's lock and a core.
void preloadPlayerLibrary(std::chrono::milliseconds delay = {});

// For the forwarders: the library by its soname (RTLD_NOW | RTLD_LOCAL), and one of its functions; null, with the
// failure logged, when the library cannot be opened or lacks the function.
void* openLibrary(const char* soname);
void* librarySymbol(void* library, const char* name);

} // namespace media
