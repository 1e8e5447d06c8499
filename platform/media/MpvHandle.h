#pragma once

// media::detail::MpvHandle: one libmpv core with its event thread and, when asked, its software render thread.
// Private to the movie player.
//
// Threads:
// - the wakeup and render-update callbacks of mpv only signal a condition variable;
// - the event thread drains mpv's events and hands each batch to the EventSink (called on that thread);
// - the render thread renders the newest frame ("bgr0") into its own buffer and posts an opaque ARGB32 ui::Image
//   to the frame mailbox. It converts each frame once, to the size the view shows it at (the mailbox's shown
//   area; the video's display size until the view was drawn), and again when that size changes. It never waits
//   for the core: mpv's video output blocks the core until each frame is taken, so a frame whose size is not
//   known yet is taken at once and drawn (as mpv's current frame) when the size arrives. Until the display size
//   is known the container's size stands in for it; a size above setLargestPicture's is scaled down to fit it;
// - commandAsync/setPropertyAsync: any thread, never block.
// Destruction blocks (mpv_terminate_destroy waits for the core; with video, the movie is unloaded first while
// the render thread keeps taking frames, so that mpv's video output is not left waiting for it): owners give
// the handle to retire(), which destroys it on a thread of its own.

#include "platform/media/VideoFrameMailbox.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct mpv_handle;
struct mpv_render_context;

namespace ui {
class Image;
}

namespace media::detail {

struct MpvEvent {
    enum class Kind { StartFile, FileLoaded, EndFile, PlaybackRestart, CommandReply, Property };
    Kind kind = Kind::Property;
    std::string name;        // Property: its name
    bool hasValue = false;   // Property: false while mpv has no value
    double number = 0;       // Property: doubles, integers and flags (0/1)
    int endReason = 0;       // EndFile: mpv_end_file_reason
    int error = 0;           // EndFile, CommandReply: mpv error code (negative) for an error
    std::uint64_t reply = 0; // CommandReply: the id given to commandAsync
};

using MpvOptions = std::vector<std::pair<std::string, std::string>>;

class MpvHandle {
public:
    using EventSink = std::function<void(std::vector<MpvEvent>)>;
    using FrameSink = std::shared_ptr<VideoFrameMailbox>;

    // Null (and *error set) when mpv cannot be made. `options` are applied after the defaults; a `vo` of
    // "libmpv" gets the software renderer and its thread. Any thread (a core made ahead of its player comes from
    // a thread of its own, with empty sinks).
    static std::shared_ptr<MpvHandle> create(const MpvOptions& options, EventSink events, FrameSink frames,
                                             std::string* error);
    // Gives the handle its sinks (events and frames before then are dropped); any thread.
    void attach(EventSink events, FrameSink frames);
    ~MpvHandle();
    MpvHandle(const MpvHandle&) = delete;
    MpvHandle& operator=(const MpvHandle&) = delete;

    // A non-zero replyId asks for a CommandReply event when mpv has run the command.
    void commandAsync(const std::vector<std::string>& args, std::uint64_t replyId = 0);
    void setPropertyAsync(const std::string& name, const std::string& value);
    bool rendersVideo() const { return render_ != nullptr; }

    // Destroys the handle on a thread of its own (the last reference must be the one given).
    static void retire(std::shared_ptr<MpvHandle> handle);
    // Blocks until every retired handle is gone, at most realCap seconds; answers whether they are.
    static bool waitForRetired(double realCap);
    // The largest picture the render thread hands on (0 x 0: no bound); larger ones are scaled down to fit, aspect
    // kept, as mpv converts them. Any thread; cores read it as each picture's size becomes known.
    static void setLargestPicture(int width, int height);

private:
    MpvHandle() = default;
    void eventLoop();
    void renderLoop();
    static void onWakeup(void* self);
    static void onRenderUpdate(void* self);
    void wakeRenderer();

    mpv_handle* mpv_ = nullptr;               // set in create; freed in the destructor
    mpv_render_context* render_ = nullptr;    // render thread (and the destructor after it stopped)
    std::shared_ptr<const EventSink> events_; // mutex_
    FrameSink frames_;                        // mutex_

    std::mutex mutex_;
    std::condition_variable eventWake_;  // with mutex_
    std::condition_variable renderWake_; // with mutex_
    std::condition_variable videoGone_;  // with mutex_: videoOutput_ went false
    bool eventPending_ = false;          // mutex_
    bool renderPending_ = false;         // mutex_
    bool stopping_ = false;              // mutex_
    bool draining_ = false;              // mutex_: being destroyed; frames are taken, not drawn or handed on
    bool videoOutput_ = false;           // mutex_: mpv's video output exists ("vo-configured")
    int videoWidth_ = 0;                 // mutex_; the display size, set by the event thread
    int videoHeight_ = 0;                // mutex_
    std::thread eventThread_;
    std::thread renderThread_;
};

} // namespace media::detail
