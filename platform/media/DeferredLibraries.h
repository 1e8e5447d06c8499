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
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace media {

// Opens the player's library on a thread of its own after the delay, so the first play does not wait for it.
// Make it once the first frame is up (or, with a delay, when it is about to be drawn): loading it takes the
// loader's lock and a core. Its end skips a load that has not begun and waits for one under way: a process
// that exits while the library's constructors run tears down what they are starting.
class PlayerLibraryPreload {
public:
    explicit PlayerLibraryPreload(std::chrono::milliseconds delay = {});
    // `load` instead of opening the player's library (tests).
    PlayerLibraryPreload(std::chrono::milliseconds delay, std::function<void()> load);
    ~PlayerLibraryPreload();
    PlayerLibraryPreload(const PlayerLibraryPreload&) = delete;
    PlayerLibraryPreload& operator=(const PlayerLibraryPreload&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false; // mutex_
    std::thread thread_;
};

// For the forwarders: the library by its soname (RTLD_NOW | RTLD_LOCAL), and one of its functions; null, with the
// failure logged, when the library cannot be opened or lacks the function.
void* openLibrary(const char* soname);
void* librarySymbol(void* library, const char* name);

} // namespace media
