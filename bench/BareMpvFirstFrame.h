#pragma once

// Bare libmpv's first frame, the yardstick of the first-frame benchmarks: mpv made with the core options of our
// movie player, the address loaded, the first frame rendered by the software render API into memory at the video's
// own size, never waiting for its display time.

#include <mpv/client.h>
#include <mpv/render.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// How bare libmpv starts the film: playing at once, or loaded paused and played once the file is loaded (as our
// movie player does it).
enum class BareStart { Playing, PausedThenPlay };

// Seconds from mpv_create to the first frame of `url` rendered into memory, or a negative value. `extra` options
// come after the core ones (to tell how much an option of our player accounts for).
inline double bareFirstFrame(const std::string& url, BareStart how, double cap = 30,
                             const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    struct Wake {
        std::mutex mutex;
        std::condition_variable cv;
        bool pending = false;
    } wake;
    std::setlocale(LC_NUMERIC, "C");
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    mpv_handle* mpv = mpv_create();
    if (!mpv) {
        return -1;
    }
    const char* options[][2] = {{"config", "no"},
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
                                {"ao", "null"}};
    for (const auto& option : options) {
        mpv_set_option_string(mpv, option[0], option[1]);
    }
    for (const auto& [name, value] : extra) {
        mpv_set_option_string(mpv, name.c_str(), value.c_str());
    }
    mpv_set_option_string(mpv, "pause", how == BareStart::Playing ? "no" : "yes");
    mpv_render_context* render = nullptr;
    double result = -1;
    const char* api = MPV_RENDER_API_TYPE_SW;
    mpv_render_param create[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(api)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_initialize(mpv) >= 0 && mpv_render_context_create(&render, mpv, create) >= 0) {
        auto wakeUp = [](void* data) {
            auto* w = static_cast<Wake*>(data);
            {
                std::lock_guard lock(w->mutex);
                w->pending = true;
            }
            w->cv.notify_one();
        };
        mpv_render_context_set_update_callback(render, wakeUp, &wake);
        mpv_set_wakeup_callback(mpv, wakeUp, &wake);
        // The picture size comes as events: asking for it here would wait on the core, which waits for this
        // thread to take the frame it holds.
        mpv_observe_property(mpv, 0, "dwidth", MPV_FORMAT_INT64);
        mpv_observe_property(mpv, 0, "dheight", MPV_FORMAT_INT64);
        mpv_observe_property(mpv, 0, "width", MPV_FORMAT_INT64);
        mpv_observe_property(mpv, 0, "height", MPV_FORMAT_INT64);
        std::int64_t w = 0, h = 0, containerW = 0, containerH = 0;
        const char* load[] = {"loadfile", url.c_str(), nullptr};
        mpv_command(mpv, load);
        std::vector<unsigned char> pixels;
        auto deadline = Clock::now() + std::chrono::duration<double>(cap);
        while (Clock::now() < deadline) {
            {
                std::unique_lock lock(wake.mutex);
                wake.cv.wait_until(lock, deadline, [&] { return wake.pending; });
                wake.pending = false;
            }
            for (mpv_event* e = mpv_wait_event(mpv, 0); e->event_id != MPV_EVENT_NONE; e = mpv_wait_event(mpv, 0)) {
                if (e->event_id == MPV_EVENT_FILE_LOADED && how == BareStart::PausedThenPlay) {
                    int no = 0;
                    mpv_set_property_async(mpv, 0, "pause", MPV_FORMAT_FLAG, &no);
                } else if (e->event_id == MPV_EVENT_PROPERTY_CHANGE) {
                    auto* property = static_cast<mpv_event_property*>(e->data);
                    if (property->format == MPV_FORMAT_INT64 && property->data) {
                        const std::string name = property->name;
                        const auto value = *static_cast<std::int64_t*>(property->data);
                        (name == "dwidth"    ? w
                         : name == "dheight" ? h
                         : name == "width"   ? containerW
                                             : containerH) = value;
                    }
                }
            }
            if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)) {
                continue;
            }
            // The video's own size: its display size, else the container's until mpv tells (no scaling either way).
            const bool display = w > 0 && h > 0;
            int size[2] = {static_cast<int>(display          ? w
                                            : containerW > 0 ? containerW
                                                             : 1280),
                           static_cast<int>(display          ? h
                                            : containerH > 0 ? containerH
                                                             : 720)};
            std::size_t stride = static_cast<std::size_t>(size[0]) * 4;
            pixels.resize(stride * static_cast<std::size_t>(size[1]));
            char format[] = "bgr0";
            int block = 0;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                         {MPV_RENDER_PARAM_SW_FORMAT, format},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, pixels.data()},
                                         {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            if (mpv_render_context_render(render, params) >= 0) {
                result = std::chrono::duration<double>(Clock::now() - start).count();
                break;
            }
        }
        const char* stop[] = {"stop", nullptr};
        mpv_command(mpv, stop);
        mpv_set_wakeup_callback(mpv, nullptr, nullptr);
    }
    if (render) {
        mpv_render_context_free(render);
    }
    mpv_terminate_destroy(mpv);
    return result;
}

} // namespace bench
