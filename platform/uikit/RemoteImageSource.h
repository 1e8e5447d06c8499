#pragma once

// ui::RemoteImageSource: where image views (and buttons) get pictures from URLs. The network layer installs
// the real one (the image downloader with its caches); until then the default answers no picture, so views
// keep their placeholders. Main thread only; completions run on the main thread, never inside load().

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Image;

class RemoteImageSource {
public:
    using Handle = std::uint64_t;                                         // 0: nothing to cancel
    using Completion = std::function<void(std::shared_ptr<Image> image)>; // null image: failed

    virtual ~RemoteImageSource() = default;

    static std::shared_ptr<RemoteImageSource> shared();
    static std::shared_ptr<RemoteImageSource> exchangeShared(std::shared_ptr<RemoteImageSource> replacement);

    // Starts a load; the completion runs once on main unless the handle is cancelled first.
    virtual Handle load(const std::string& url, Completion completion);
    virtual void cancel(Handle handle);
};

// Tests: remembers every load and finishes it only when told.
class RecordingRemoteImageSource : public RemoteImageSource {
public:
    struct Load {
        Handle handle = 0;
        std::string url;
        Completion completion;
        bool cancelled = false;
    };

    Handle load(const std::string& url, Completion completion) override {
        loads.push_back({++last_, url, std::move(completion), false});
        return last_;
    }
    void cancel(Handle handle) override {
        for (auto& l : loads) {
            if (l.handle == handle) {
                l.cancelled = true;
            }
        }
    }
    // Finishes the index-th load (as the real source would, on main); a cancelled one is not called.
    void finish(std::size_t index, std::shared_ptr<Image> image) {
        if (index < loads.size() && !loads[index].cancelled && loads[index].completion) {
            auto completion = std::move(loads[index].completion);
            loads[index].completion = nullptr;
            completion(std::move(image));
        }
    }

    std::vector<Load> loads;

private:
    Handle last_ = 0;
};

} // namespace ui
