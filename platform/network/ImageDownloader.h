#pragma once

#include "platform/network/Error.h"
#include "platform/network/Transport.h"
#include "platform/uikit/RemoteImageSource.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace net {

// Pictures from URLs with a memory cache (LRU by decoded bytes) and a disk cache (Library/Caches/ImageCache,
// one file per URL named by the md5 of the URL plus its extension). Only 2xx bodies that decode as a picture are
// stored. Loads of one URL share one transfer. It is the app's ui::RemoteImageSource.
//
// Threads: main thread for every member. Completions run on the main run loop, never inside load(), and not
// after their load was cancelled. Decoding and disk I/O run on the shared dispatch pool.
class ImageDownloader : public ui::RemoteImageSource, public std::enable_shared_from_this<ImageDownloader> {
public:
    using Token = Handle; // 0: nothing to cancel
    using Completion =
        std::function<void(std::shared_ptr<ui::Image> image, std::optional<Error> error, bool fromCache)>;

    // folder "": <sandbox caches>/ImageCache, looked up when first needed.
    explicit ImageDownloader(std::string folder = {}, std::int64_t memoryLimitBytes = 48ll * 1024 * 1024);
    ~ImageDownloader() override;

    static std::shared_ptr<ImageDownloader> shared();
    static std::shared_ptr<ImageDownloader> exchangeShared(std::shared_ptr<ImageDownloader> replacement);

    // `owner` (a view) lets cancelForOwner drop every load it started.
    Token load(const std::string& url, Completion completion, const void* owner = nullptr);
    // The load's completion will not run (the transfer stops when no other load wants the URL).
    void cancel(Handle token) override;
    void cancelForOwner(const void* owner);

    std::string cachedImagePath(const std::string& url) const;
    bool isImageCached(const std::string& url) const; // on disk
    std::int64_t diskCacheSize() const;
    void clearDisk(); // synchronous
    void clearMemory();
    std::int64_t memoryCacheBytes() const { return memoryBytes_; }
    std::string folder() const;

    // ui::RemoteImageSource
    Handle load(const std::string& url, ui::RemoteImageSource::Completion completion) override;

    // "3b1d…e4.jpg": md5 of the URL, plus the URL path's extension when it is short and plain.
    static std::string cacheFileName(const std::string& url);

private:
    struct Waiter {
        Token token;
        const void* owner;
        Completion completion;
    };
    struct Fetch {
        std::vector<Waiter> waiters;
        Transport::TaskId task = 0;
        std::shared_ptr<Transport> transport;
        bool downloading = false;
    };

    void startDownload(const std::string& url);
    void finishFetch(const std::string& url, std::shared_ptr<ui::Image> image, std::optional<Error> error,
                     bool fromCache);
    void remember(const std::string& url, const std::shared_ptr<ui::Image>& image);
    std::shared_ptr<ui::Image> fromMemory(const std::string& url);

    std::string folder_;
    const std::int64_t memoryLimit_;
    Token nextToken_ = 1;
    std::map<std::string, Fetch> fetches_; // by URL
    // LRU: most recent at the front.
    std::list<std::pair<std::string, std::shared_ptr<ui::Image>>> lru_;
    std::map<std::string, decltype(lru_)::iterator> memory_;
    std::int64_t memoryBytes_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0); // late pool work checks it
};

} // namespace net
