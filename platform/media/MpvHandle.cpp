#include "platform/media/MpvHandle.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/foundation/TrustStore.h"
#include "platform/media/LibraryLogs.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/Image.h"

namespace media::detail {

namespace {

// Properties the player follows, with the format it reads them in.
struct Observed {
    const char* name;
    mpv_format format;
};
constexpr Observed kObserved[] = {
    {"time-pos", MPV_FORMAT_DOUBLE},
    {"duration", MPV_FORMAT_DOUBLE},
    {"paused-for-cache", MPV_FORMAT_FLAG},
    {"demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {"cache-speed", MPV_FORMAT_INT64},
    {"dwidth", MPV_FORMAT_INT64},
    {"dheight", MPV_FORMAT_INT64},
    {"width", MPV_FORMAT_INT64},
    {"height", MPV_FORMAT_INT64},
    {"vo-configured", MPV_FORMAT_FLAG},
    {"current-tracks/audio/id", MPV_FORMAT_INT64},
    {"current-tracks/video/image", MPV_FORMAT_FLAG},
    {"stream-pos", MPV_FORMAT_INT64},
    {"file-size", MPV_FORMAT_INT64},
};

// The render thread's size sources; not for the player.
bool isContainerSize(const std::string& name) {
    return name == "width" || name == "height";
}

struct RetiredCount {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

std::atomic<int> gLargestWidth{MoviePlayerController::kLargestPictureWidth};
std::atomic<int> gLargestHeight{MoviePlayerController::kLargestPictureHeight};

// A picture size scaled down, aspect kept, to fit within the largest picture.
std::pair<int, int> fitLargestPicture(int width, int height) {
    const int maxWidth = gLargestWidth.load();
    const int maxHeight = gLargestHeight.load();
    if (maxWidth <= 0 || maxHeight <= 0 || width <= 0 || height <= 0 || (width <= maxWidth && height <= maxHeight)) {
        return {width, height};
    }
    const double scale = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

RetiredCount& retired() {
    static RetiredCount* r = new RetiredCount; // outlives threads still retiring at exit
    return *r;
}

// mpv and FFmpeg run many threads (demuxer, decoders, a decoder's frame threads), and glibc gives each thread
// that meets a busy arena an arena of its own, up to eight per processor. Each arena keeps freed memory at its
// top up to a trim threshold that glibc raises to twice the largest block ever freed from a mapping, and
// malloc_trim cannot return the top of any arena but the main one: a hundred films opened and closed left
// some 200 MB resident. Hence one arena (per-thread caches still serve small blocks without its lock), with
// the thresholds where glibc's own raising ends: large blocks come from the heap, and at most 64 MB stays
// free at its top, so the memory a film's start touches (some 45 MB) is reused warm by the next. Lower
// thresholds, or trimming when a core shuts down, made every start fault that memory in again: several times
// slower. Set when the program loads, before any thread takes an arena.
#if defined(__GLIBC__)
[[maybe_unused]] const bool kAllocatorTuned = mallopt(M_ARENA_MAX, 1) == 1 &&
                                              mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 &&
                                              mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024) == 1;
#endif

MpvEvent convert(const mpv_event& e) {
    MpvEvent out;
    switch (e.event_id) {
    case MPV_EVENT_START_FILE:
        out.kind = MpvEvent::Kind::StartFile;
        break;
    case MPV_EVENT_FILE_LOADED:
        out.kind = MpvEvent::Kind::FileLoaded;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        out.kind = MpvEvent::Kind::PlaybackRestart;
        break;
    case MPV_EVENT_COMMAND_REPLY:
        out.kind = MpvEvent::Kind::CommandReply;
        out.reply = e.reply_userdata;
        out.error = e.error;
        break;
    case MPV_EVENT_END_FILE: {
        out.kind = MpvEvent::Kind::EndFile;
        auto* end = static_cast<const mpv_event_end_file*>(e.data);
        out.endReason = end->reason;
        out.error = end->error;
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        out.kind = MpvEvent::Kind::Property;
        auto* p = static_cast<const mpv_event_property*>(e.data);
        out.name = p->name;
        if (p->data) {
            switch (p->format) {
            case MPV_FORMAT_DOUBLE:
                out.hasValue = true;
                out.number = *static_cast<const double*>(p->data);
                break;
            case MPV_FORMAT_INT64:
                out.hasValue = true;
                out.number = static_cast<double>(*static_cast<const std::int64_t*>(p->data));
                break;
            case MPV_FORMAT_FLAG:
                out.hasValue = true;
                out.number = *static_cast<const int*>(p->data) ? 1 : 0;
                break;
            default:
                break;
            }
        }
        break;
    }
    default:
        out.name.clear();
        out.kind = MpvEvent::Kind::Property;
        out.hasValue = false;
        out.endReason = -1; // marks "not for the player"
        break;
    }
    return out;
}

} // namespace

std::shared_ptr<MpvHandle> MpvHandle::create(const MpvOptions& options, EventSink events, FrameSink frames,
                                             std::string* error) {
    // mpv refuses to start under a locale whose numbers use a decimal comma. Set once: setlocale is no call for
    // a core made on another thread while the main thread formats numbers.
    if (const char* numeric = std::setlocale(LC_NUMERIC, nullptr); !numeric || std::strcmp(numeric, "C") != 0) {
        std::setlocale(LC_NUMERIC, "C");
    }
    std::shared_ptr<MpvHandle> self(new MpvHandle);
    self->attach(std::move(events), std::move(frames));
    self->mpv_ = mpv_create();
    // libmpv puts its own FFmpeg log callback in place as a core is made (and FFmpeg's own back as one goes,
    // below): FFmpeg's lines go through the app's log instead.
    routeFFmpegLog();
    if (!self->mpv_) {
        if (error) {
            *error = "mpv_create failed";
        }
        return nullptr;
    }
    // The built-in scripts (stats overlay, console, auto profiles) each start a Lua state at initialisation;
    // the player uses none of them.
    MpvOptions all = {{"config", "no"},
                      {"terminal", "no"},
                      {"ytdl", "no"},
                      {"load-scripts", "no"},
                      {"osc", "no"},
                      {"load-stats-overlay", "no"},
                      {"load-osd-console", "no"},
                      {"load-auto-profiles", "no"},
                      {"input-default-bindings", "no"},
                      {"hwdec", "no"},
                      {"idle", "yes"},
                      {"keep-open", "no"},
                      {"audio-display", "no"},
                      {"vo", "libmpv"},
                      {"ao", "pulse,alsa"},
                      // A machine without a sound device (a server, CI) still plays the picture and ends cleanly.
                      {"audio-fallback-to-null", "yes"},
                      // A movie is played alone: no subtitle, sound or cover file that happens to lie beside it.
                      {"sub-auto", "no"},
                      {"audio-file-auto", "no"},
                      {"cover-art-auto", "no"},
                      // Every source through FFmpeg's demuxers: mpv's own playlist reader would expand a playlist
                      // file into entries of its own (opening other local files) and leave the load without an
                      // end the player hears. HLS is FFmpeg's, which keeps a local playlist to local media.
                      {"demuxer", "lavf"},
                      // The software renderer converts each frame once, to the size the view shows it at:
                      // swscale does it in a third of zimg's time on one thread, and zimg's slices on other
                      // threads wait for processors on a busy machine, several times slower. Bilinear widens
                      // its filter as it shrinks (fast-bilinear samples two pixels of however many, and a 4K
                      // film's fine detail shimmers).
                      {"sws-allow-zimg", "no"},
                      {"sws-scaler", "bilinear"},
                      {"sws-fast", "yes"},
                      // The picture fills the size it is rendered at: the view chose that size by its scaling
                      // mode (the display's aspect, or its own for Fill), so mpv adds no bars of rounding.
                      {"keepaspect", "no"},
                      // Media over https is held to the certificates the app's requests trust.
                      {"tls-verify", "yes"}};
    if (const std::string trusted = ns::trustedCertificatesFile(); !trusted.empty()) {
        all.emplace_back("tls-ca-file", trusted);
    }
    all.insert(all.end(), options.begin(), options.end());
    bool wantsRender = false;
    for (const auto& [name, value] : all) {
        if (name == "vo") {
            wantsRender = value == "libmpv";
        }
        int rc = mpv_set_option_string(self->mpv_, name.c_str(), value.c_str());
        if (rc < 0 && error) {
            *error = "option " + name + ": " + mpv_error_string(rc);
        }
    }
    int rc = mpv_initialize(self->mpv_);
    if (rc < 0) {
        if (error) {
            *error = std::string("mpv_initialize: ") + mpv_error_string(rc);
        }
        mpv_terminate_destroy(self->mpv_);
        self->mpv_ = nullptr;
        return nullptr;
    }
    // Its messages come as events into the app's log (its terminal output is off).
    mpv_request_log_messages(self->mpv_, mpvLogLevel());
    for (const auto& o : kObserved) {
        mpv_observe_property(self->mpv_, 0, o.name, o.format);
    }
    if (wantsRender) {
        const char* api = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(api)},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&self->render_, self->mpv_, params) < 0) {
            self->render_ = nullptr; // video is then disabled; events still flow
        } else {
            mpv_render_context_set_update_callback(self->render_, &MpvHandle::onRenderUpdate, self.get());
            self->renderThread_ = std::thread([raw = self.get()] { raw->renderLoop(); });
        }
    }
    mpv_set_wakeup_callback(self->mpv_, &MpvHandle::onWakeup, self.get());
    self->eventThread_ = std::thread([raw = self.get()] { raw->eventLoop(); });
    return self;
}

MpvHandle::~MpvHandle() {
    FrameSink frames;
    {
        std::lock_guard lock(mutex_);
        frames = frames_;
    }
    if (frames) {
        frames->clearRenderWake(this); // no wake from the view once this returns
    }
    if (render_) {
        // mpv's video output waits up to 0.2 s for each frame it hands over to be taken, and a renderer that
        // is gone takes none: unload the movie while the render thread still takes (without drawing) frames,
        // and let it go once the output is gone.
        {
            std::lock_guard lock(mutex_);
            draining_ = true;
        }
        const char* stop[] = {"stop", nullptr};
        mpv_command(mpv_, stop);
        std::unique_lock lock(mutex_);
        videoGone_.wait_for(lock, std::chrono::seconds(2), [&] { return !videoOutput_; });
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    eventWake_.notify_all();
    renderWake_.notify_all();
    if (eventThread_.joinable()) {
        eventThread_.join();
    }
    if (renderThread_.joinable()) {
        renderThread_.join();
    }
    if (mpv_) {
        mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    }
    if (render_) {
        mpv_render_context_set_update_callback(render_, nullptr, nullptr);
        mpv_render_context_free(render_);
        render_ = nullptr;
    }
    if (mpv_) {
        mpv_terminate_destroy(mpv_);
        mpv_ = nullptr;
        // libmpv puts FFmpeg's own callback back as a core goes, which writes every line of the cores still
        // playing (and of the software player) to stderr, at every level.
        routeFFmpegLog();
        summariseDecodeErrors(); // its decoders are gone: the play's count is complete
    }
}

void MpvHandle::attach(EventSink events, FrameSink frames) {
    auto e = events ? std::make_shared<const EventSink>(std::move(events)) : nullptr;
    FrameSink previous;
    {
        std::lock_guard lock(mutex_);
        events_ = std::move(e);
        previous = std::exchange(frames_, frames);
    }
    if (previous && previous != frames) {
        previous->clearRenderWake(this);
    }
    if (frames) {
        // A new shown size has the current frame converted again, playing or paused.
        frames->setRenderWake(this, [this] { wakeRenderer(); });
    }
}

void MpvHandle::onWakeup(void* self) {
    auto* h = static_cast<MpvHandle*>(self);
    {
        std::lock_guard lock(h->mutex_);
        h->eventPending_ = true;
    }
    h->eventWake_.notify_one();
}

void MpvHandle::onRenderUpdate(void* self) {
    static_cast<MpvHandle*>(self)->wakeRenderer();
}

void MpvHandle::wakeRenderer() {
    {
        std::lock_guard lock(mutex_);
        renderPending_ = true;
    }
    renderWake_.notify_one();
}

void MpvHandle::commandAsync(const std::vector<std::string>& args, std::uint64_t replyId) {
    std::vector<const char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    argv.push_back(nullptr);
    mpv_command_async(mpv_, replyId, argv.data()); // copies the arguments
}

void MpvHandle::setPropertyAsync(const std::string& name, const std::string& value) {
    const char* text = value.c_str();
    mpv_set_property_async(mpv_, 0, name.c_str(), MPV_FORMAT_STRING, &text); // copies the value
}

void MpvHandle::eventLoop() {
    // Display size (from the first decoded frame) and container size (known when the file is loaded).
    std::int64_t width = 0, height = 0, containerWidth = 0, containerHeight = 0;
    int renderWidth = 0, renderHeight = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            eventWake_.wait(lock, [&] { return eventPending_ || stopping_; });
            if (stopping_) {
                return;
            }
            eventPending_ = false;
        }
        std::vector<MpvEvent> batch;
        bool sizeChanged = false;
        for (;;) {
            mpv_event* e = mpv_wait_event(mpv_, 0);
            if (e->event_id == MPV_EVENT_NONE) {
                break;
            }
            if (e->event_id == MPV_EVENT_SHUTDOWN) {
                continue;
            }
            if (e->event_id == MPV_EVENT_LOG_MESSAGE) {
                const auto* m = static_cast<const mpv_event_log_message*>(e->data);
                logMpvMessage(m->prefix ? m->prefix : "", m->level ? m->level : "", m->text ? m->text : "");
                continue;
            }
            MpvEvent out = convert(*e);
            if (out.kind == MpvEvent::Kind::Property && out.endReason == -1) {
                continue;
            }
            if (out.kind == MpvEvent::Kind::Property) {
                auto v = out.hasValue ? static_cast<std::int64_t>(out.number) : 0;
                if (out.name == "vo-configured") {
                    {
                        std::lock_guard lock(mutex_);
                        videoOutput_ = v != 0;
                    }
                    videoGone_.notify_all();
                    continue;
                }
                if (out.name == "dwidth" || out.name == "dheight") {
                    (out.name == "dwidth" ? width : height) = v;
                    sizeChanged = true;
                } else if (isContainerSize(out.name)) {
                    (out.name == "width" ? containerWidth : containerHeight) = v;
                    sizeChanged = true;
                    continue;
                }
            }
            batch.push_back(std::move(out));
        }
        if (sizeChanged) {
            bool display = width > 0 && height > 0;
            bool container = containerWidth > 0 && containerHeight > 0;
            const auto w = static_cast<int>(display ? width : container ? containerWidth : 0);
            const auto h = static_cast<int>(display ? height : container ? containerHeight : 0);
            if (w != renderWidth || h != renderHeight) {
                renderWidth = w;
                renderHeight = h;
                {
                    std::lock_guard lock(mutex_);
                    videoWidth_ = w;
                    videoHeight_ = h;
                    renderPending_ = true;
                }
                renderWake_.notify_one();
            }
        }
        std::shared_ptr<const EventSink> sink;
        {
            std::lock_guard lock(mutex_);
            if (!draining_) {
                sink = events_;
            }
        }
        if (!batch.empty() && sink) {
            (*sink)(std::move(batch));
        }
    }
}

void MpvHandle::renderLoop() {
    std::vector<std::uint8_t> storage;
    std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    std::size_t stride = 0;
    bool held = false;  // mpv's current frame was taken undrawn: its size was not known
    bool drawn = false; // a frame of this movie was drawn (and is drawn again at a new size)
    for (;;) {
        PixelSize display;
        bool draining = false;
        FrameSink sink;
        {
            std::unique_lock lock(mutex_);
            renderWake_.wait(lock, [&] { return renderPending_ || stopping_; });
            if (stopping_) {
                return;
            }
            renderPending_ = false;
            display = {videoWidth_, videoHeight_};
            draining = draining_;
            sink = frames_;
        }
        // Each frame is converted once, to the size the view shows it at, so the main thread only copies it. A
        // picture far larger than any screen (an 8K film) is bounded all the same: converted at its own size it
        // takes longer than it lasts, mpv's output then waits for each render, and the clock stands still.
        const PixelSize wanted = pictureSizeFor(display, sink ? sink->shown() : ShownArea{});
        auto [w, h] = fitLargestPicture(wanted.width, wanted.height);
        bool newFrame = (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) != 0;
        bool sized = !display.isEmpty();
        if (!sized || draining) {
            drawn = false; // no movie (or not yet): nothing to draw again
            if (newFrame) {
                // Take it now: mpv's core waits until a frame is taken (up to 0.2 s), and the size this thread
                // waits for comes only after that. Undrawn, it stays mpv's current frame, drawn once sized.
                int skip = 1, block = 0;
                mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                             {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                             {MPV_RENDER_PARAM_INVALID, nullptr}};
                held = mpv_render_context_render(render_, params) >= 0 && !draining;
            }
            continue;
        }
        bool resized = w != width || h != height;
        // Draw only real frames: a new one, the one held back, or the current one again at a new size (a
        // render without any frame would hand the view a black picture).
        if (!newFrame && !held && !(resized && drawn)) {
            continue;
        }
        held = false;
        if (resized) {
            width = w;
            height = h;
            stride = (static_cast<std::size_t>(w) * 4 + 63) / 64 * 64;
            storage.assign(stride * static_cast<std::size_t>(h) + 64, 0);
            auto addr = reinterpret_cast<std::uintptr_t>(storage.data());
            pixels = storage.data() + ((64 - addr % 64) % 64); // 64-byte aligned for mpv's fast paths
        }
        int size[2] = {width, height};
        char format[] = "bgr0";
        int block = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                     {MPV_RENDER_PARAM_SW_FORMAT, format},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, pixels},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_render(render_, params) < 0) {
            continue;
        }
        drawn = true;
        // "bgr0" leaves the fourth byte undefined; Cairo's ARGB32 wants it opaque.
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = pixels + stride * static_cast<std::size_t>(y);
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 3] = 0xff;
            }
        }
        if (!sink) {
            continue;
        }
        if (auto image = ui::Image::fromARGB32(width, height, static_cast<int>(stride), pixels)) {
            sink->post(std::move(image));
        }
    }
}

void MpvHandle::retire(std::shared_ptr<MpvHandle> handle) {
    if (!handle) {
        return;
    }
    auto& r = retired();
    {
        std::lock_guard lock(r.mutex);
        ++r.count;
    }
    std::thread([h = std::move(handle)]() mutable {
        h.reset();
        auto& r = retired();
        {
            std::lock_guard lock(r.mutex);
            --r.count;
        }
        r.changed.notify_all();
    }).detach();
}

void MpvHandle::setLargestPicture(int width, int height) {
    gLargestWidth = width;
    gLargestHeight = height;
}

bool MpvHandle::waitForRetired(double realCap) {
    auto& r = retired();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, std::chrono::duration<double>(realCap), [&] { return r.count == 0; });
}

} // namespace media::detail
