/*
 * Loads pictures by URL from memory, then from a disk folder, then from the network, and reports
 * on the main loop. Loads of the same URL share one entry in fetches_, each as a waiter, and
 * finishFetch answers them all together. File access and decoding run on a global queue, and their
 * results come back to the main loop before any member changes. The maps and the list have no
 * lock, so load, cancel and clearMemory belong on the main thread. Background steps carry a weak
 * reference to lifetime_ and drop their result once the downloader is gone.
 */
#include "platform/network/ImageDownloader.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Image.h"

#include <cctype>
#include <mutex>

namespace net {

namespace {

// 16 MiB, applied to each download by itself and not to the cache as a whole.
constexpr std::int64_t kBodyLimit = 16 * 1024 * 1024;

// Counts decoded size at four bytes a pixel, not file size: 1000 by 500 pixels cost 2,000,000
// bytes. The cast comes first so the product is computed in 64 bits. Adding and evicting both use
// this, which keeps memoryBytes_ balanced.
std::int64_t costOf(const ui::Image& image) {
    return std::int64_t(image.pixelWidth()) * image.pixelHeight() * 4;
}

// The body of one download, filled on the transport's thread.
struct Body {
    std::mutex mutex;
    // Stays 0 if no response arrives, which fails the 2xx check in startDownload.
    int status = 0;
    std::string bytes;
};

} // namespace

ImageDownloader::ImageDownloader(std::string folder, std::int64_t memoryLimitBytes)
    : folder_(std::move(folder)), memoryLimit_(memoryLimitBytes) {}

// Stops running downloads without calling their waiters. Background work that is already under way
// finds lifetime_ expired and ends quietly.
ImageDownloader::~ImageDownloader() {
    for (auto& [url, fetch] : fetches_) {
        if (fetch.downloading && fetch.transport) {
            fetch.transport->cancel(fetch.task);
        }
    }
}

std::shared_ptr<ImageDownloader> ImageDownloader::shared() {
    return ns::sharedInstance<ImageDownloader>().get();
}

std::shared_ptr<ImageDownloader> ImageDownloader::exchangeShared(std::shared_ptr<ImageDownloader> replacement) {
    return ns::sharedInstance<ImageDownloader>().exchange(std::move(replacement));
}

std::string ImageDownloader::folder() const {
    // An empty folder_ selects the default place, looked up on each call.
    return folder_.empty() ? ns::Sandbox::shared()->caches() + "/ImageCache" : folder_;
}

// The whole URL is hashed, query included, so two queries give two files. The extension is kept
// only if it has one to five letters or digits: "png" stays, "jpeg2000" is dropped. Changing this
// scheme orphans the files already on disk.
std::string ImageDownloader::cacheFileName(const std::string& url) {
    std::string name = ns::md5Hex(std::string_view(url));
    auto parsed = ns::URL::parse(url);
    std::string ext = parsed ? parsed->pathExtension() : std::string();
    bool plain = !ext.empty() && ext.size() <= 5;
    for (char c : ext) {
        // The cast matters because isalnum is undefined for negative char values.
        plain = plain && std::isalnum(static_cast<unsigned char>(c));
    }
    return plain ? name + "." + ext : name;
}

std::string ImageDownloader::cachedImagePath(const std::string& url) const {
    return folder() + "/" + cacheFileName(url);
}

// Looks only at the disk and only for the file's existence; a picture held just in memory counts
// as not cached.
bool ImageDownloader::isImageCached(const std::string& url) const {
    return ns::FileManager::shared()->fileExists(cachedImagePath(url));
}

std::int64_t ImageDownloader::diskCacheSize() const {
    return ns::FileManager::shared()->recursiveSize(folder());
}

// Goes through the folder's direct entries and leaves the folder itself. Pictures in memory stay,
// so they can still be served after this.
void ImageDownloader::clearDisk() {
    auto files = ns::FileManager::shared();
    std::string dir = folder();
    if (auto names = files->contentsOfDirectory(dir)) {
        for (const auto& name : *names) {
            files->removeRegularFile(dir + "/" + name);
        }
    }
}

// memory_ holds iterators into lru_ and memoryBytes_ is the sum of its costs, so the three must be
// reset together.
void ImageDownloader::clearMemory() {
    lru_.clear();
    memory_.clear();
    memoryBytes_ = 0;
}

std::shared_ptr<ui::Image> ImageDownloader::fromMemory(const std::string& url) {
    auto it = memory_.find(url);
    if (it == memory_.end()) {
        return nullptr;
    }
    // Moves the entry to the front as most recently used. splice keeps iterators valid, so the one
    // stored in memory_ needs no update.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->second;
}

void ImageDownloader::remember(const std::string& url, const std::shared_ptr<ui::Image>& image) {
    // finishFetch also comes here after a memory hit; without the count check, the same picture
    // would be listed and charged twice.
    if (!image || memory_.count(url)) {
        return;
    }
    std::int64_t cost = costOf(*image);
    // A picture larger than the whole limit would push out everything else and still not fit.
    if (cost > memoryLimit_) {
        return;
    }
    lru_.emplace_front(url, image);
    memory_[url] = lru_.begin();
    memoryBytes_ += cost;
    // Drops the least recently used until the sum fits: with a limit of 100, holding 60 (oldest)
    // and 30, adding 40 makes 130, and dropping the 60 leaves 70. The new picture stays, as its
    // own cost is within the limit.
    while (memoryBytes_ > memoryLimit_ && !lru_.empty()) {
        auto& last = lru_.back();
        memoryBytes_ -= costOf(*last.second);
        // The key is read from the list node, so the map entry must go before pop_back destroys
        // the node.
        memory_.erase(last.first);
        lru_.pop_back();
    }
}

// Returns a token for cancel and never calls the completion before returning: memory hits and
// refused URLs are also answered through the main loop.
ImageDownloader::Token ImageDownloader::load(const std::string& url, Completion completion, const void* owner) {
    Token token = nextToken_++;
    auto existing = fetches_.find(url);
    if (existing != fetches_.end()) {
        // Joins the fetch at whatever stage it is, so one URL is read and downloaded once for all
        // its waiters.
        existing->second.waiters.push_back({token, owner, std::move(completion)});
        return token;
    }
    // The entry is made before the memory check, so even a hit that is still waiting for the main
    // loop can be cancelled.
    Fetch& fetch = fetches_[url];
    fetch.waiters.push_back({token, owner, std::move(completion)});
    // The lambdas hold a bare this, so each checks the weak reference on the main loop before
    // using it. That holds only if the downloader is destroyed there too.
    std::weak_ptr<int> alive = lifetime_;

    if (auto image = fromMemory(url)) {
        // The lambda keeps its own reference to the picture, so clearMemory or eviction in between
        // does no harm.
        ns::dispatchAsyncMain([this, alive, url, image] {
            if (!alive.expired()) {
                finishFetch(url, image, std::nullopt, true);
            }
        });
        return token;
    }
    auto parsed = ns::URL::parse(url);
    if (!parsed || !parsed->isHTTP()) {
        Error error = Error::make(ErrorUnsupportedURL, "only http and https pictures are loaded");
        error.failingURL = url;
        ns::dispatchAsyncMain([this, alive, url, error] {
            if (!alive.expired()) {
                finishFetch(url, nullptr, error, false);
            }
        });
        return token;
    }
    std::string path = cachedImagePath(url);
    ns::dispatchGlobal(ns::DispatchPriority::Default, [this, alive, url, path] {
        std::shared_ptr<ui::Image> image;
        if (auto bytes = ns::FileManager::shared()->contentsAtPath(path)) {
            // A file that does not decode leaves image null and counts as a miss; the download
            // then writes to the same path.
            image = ui::Image::imageWithData(std::span<const std::uint8_t>(*bytes));
        }
        ns::dispatchAsyncMain([this, alive, url, image] {
            if (alive.expired()) {
                return;
            }
            if (image) {
                finishFetch(url, image, std::nullopt, true);
            } else {
                startDownload(url);
            }
        });
    });
    return token;
}

void ImageDownloader::startDownload(const std::string& url) {
    auto it = fetches_.find(url);
    if (it == fetches_.end()) {
        return;
    }
    // Everyone cancelled while the disk was being read, so there is nothing to download for.
    if (it->second.waiters.empty()) {
        fetches_.erase(it);
        return;
    }
    Fetch& fetch = it->second;
    fetch.downloading = true;
    // Kept with the fetch so that a later cancel goes to the transport that issued the task.
    fetch.transport = Transport::shared();
    auto body = std::make_shared<Body>();
    std::weak_ptr<int> alive = lifetime_;
    std::string path = cachedImagePath(url);
    std::string dir = folder();
    // Path and folder are captured by value, so the background part never reads the downloader's
    // members.
    auto finish = [this, alive, url, body, path, dir](std::optional<Error> failure) {
        // Decoding and the disk write leave the transport's thread.
        ns::dispatchGlobal(ns::DispatchPriority::Default, [this, alive, url, body, path, dir, failure] {
            std::shared_ptr<ui::Image> image;
            std::optional<Error> error = failure;
            if (!error) {
                std::lock_guard lock(body->mutex);
                if (body->status < 200 || body->status > 299) {
                    error = Error::make(ErrorBadServerResponse, "the picture answer is not a success", body->status);
                } else {
                    // Decoding comes before storing, so a body that is not a picture never reaches
                    // the disk.
                    image = ui::Image::imageWithData(body->bytes);
                    if (!image) {
                        error = Error::make(ErrorCannotDecodeContentData, "the body is not a picture", body->status);
                    } else {
                        auto files = ns::FileManager::shared();
                        files->createDirectory(dir);
                        // The atomic write keeps a reader from seeing half a file. The result is
                        // not checked, so waiters get the picture even if it was not stored.
                        files->writeAtomically(path, std::string_view(body->bytes));
                    }
                }
            }
            if (error) {
                error->failingURL = url;
            }
            ns::dispatchAsyncMain([this, alive, url, image, error] {
                if (!alive.expired()) {
                    finishFetch(url, image, error, false);
                }
            });
        });
    };
    Transport::Handlers h;
    h.bodyLimit = kBodyLimit;
    h.response = [body](const HTTPURLResponse& r) {
        std::lock_guard lock(body->mutex);
        body->status = r.statusCode();
    };
    h.data = [body](std::string_view d) {
        std::lock_guard lock(body->mutex);
        body->bytes.append(d);
    };
    h.finish = [finish] { finish(std::nullopt); };
    h.fail = [finish](const Error& e) { finish(e); };
    URLRequest request(url, URLRequest::UseProtocolCachePolicy, 60);
    request.setNetworkServiceType(URLRequest::NetworkServiceTypeBackground); // a page's pictures never hold up a play
    // The handlers reach fetches_ only through a later main-loop call, so the fetch reference is
    // still valid when the task is stored.
    fetch.task = fetch.transport->start(request, std::move(h));
}

void ImageDownloader::finishFetch(const std::string& url, std::shared_ptr<ui::Image> image, std::optional<Error> error,
                                  bool fromCache) {
    if (image) {
        // Done before the lookup, so a picture that arrives after its waiters left is still kept
        // for the next load.
        remember(url, image);
    }
    auto it = fetches_.find(url);
    if (it == fetches_.end()) {
        return;
    }
    // Waiters are moved out and the entry erased before any completion runs, because a completion
    // may call load or cancel and change fetches_.
    std::vector<Waiter> waiters = std::move(it->second.waiters);
    fetches_.erase(it);
    for (auto& w : waiters) {
        if (w.completion) {
            w.completion(image, error, fromCache);
        }
    }
}

// Removes one waiter without calling its completion; an unknown token does nothing. The return
// after erasing is needed, as the loop iterators may no longer be valid.
void ImageDownloader::cancel(Handle token) {
    for (auto it = fetches_.begin(); it != fetches_.end(); ++it) {
        auto& waiters = it->second.waiters;
        for (auto w = waiters.begin(); w != waiters.end(); ++w) {
            if (w->token != token) {
                continue;
            }
            waiters.erase(w);
            // Before the download starts, an entry without waiters stays, because the pending
            // main-loop step will find and remove it. A load arriving in between joins that entry.
            if (waiters.empty() && it->second.downloading) {
                it->second.transport->cancel(it->second.task);
                fetches_.erase(it);
            }
            return;
        }
    }
}

void ImageDownloader::cancelForOwner(const void* owner) {
    // Without this check, null would match every waiter that has no owner.
    if (!owner) {
        return;
    }
    // Tokens are collected first because cancel erases waiters and fetches, which would break the
    // loops above it.
    std::vector<Token> tokens;
    for (auto& [url, fetch] : fetches_) {
        for (auto& w : fetch.waiters) {
            if (w.owner == owner) {
                tokens.push_back(w.token);
            }
        }
    }
    for (Token t : tokens) {
        cancel(t);
    }
}

// Adapts the simpler callback: the error and the cache flag are dropped, so a failure shows only
// as a null picture. The three-parameter lambda selects the other overload, so this does not call
// itself.
ImageDownloader::Handle ImageDownloader::load(const std::string& url, ui::RemoteImageSource::Completion completion) {
    return load(url,
                [completion = std::move(completion)](std::shared_ptr<ui::Image> image, std::optional<Error>, bool) {
                    if (completion) {
                        completion(std::move(image));
                    }
                });
}

} // namespace net
