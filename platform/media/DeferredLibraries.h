#pragma once

// The libraries only playing and the camera use (libmpv with its many dependencies, libavdevice with FFmpeg's
// filters) are opened at their first call rather than when the program starts: the loader's work for them was a
// good part of the start before the first frame. Their C functions are defined here and forward to the opened
// library. Without the library, mpv_create and mpv_client_api_version answer null and 0, the calls that need a
// handle MPV_ERROR_NOT_IMPLEMENTED, and the camera finds no capture format; the failure is logged once.
//
// Threads: any; the library is opened once.

#include <chrono>

namespace media {

// Opens the player's library on a thread of its own after the delay, so the first play does not wait for it.
// Call once the first frame is up (or, with a delay, when it is about to be drawn): loading it takes the
// loader's lock and a core.
void preloadPlayerLibrary(std::chrono::milliseconds delay = {});

} // namespace media
