#pragma once

// One picture download of the image file cache (ImageCacheManager). The transfer runs as an HTTP request
// operation on the downloader's own queue, where its completion arrives; only a 2xx answer whose body decodes
// as a picture counts. Everything done with the view, the cache file, the downloader list and the notification
// happens on the main thread after the hand-over:
// - a picture: the body is stored as the URL's cache file of imgType, the picture set on the view, the
//   delegate told imageDidLoad;
// - anything else (transport error, other status, empty body, a body that is no picture): nothing is stored and
//   the view keeps what it shows;
// either way the spinner (tag 8080) stops and goes, the downloader leaves the manager's list (releasing the
// view), and with flagNotify the image-loaded notification is posted, result 1 only when the file was written.
//
// Threads: main thread only. After cancelDownload nothing more happens (a completion not run yet is dropped,
// the transfer is stopped); the spinner, if any, stays.

#include <atomic>
#include <memory>
#include <string>

namespace ns {
class OperationQueue;
}
namespace ui {
class Image;
class ImageView;
} // namespace ui

class ImageDownloaderDelegate {
public:
    virtual ~ImageDownloaderDelegate() = default;
    virtual void imageDidLoad() = 0;
};

class ImageDownloader : public std::enable_shared_from_this<ImageDownloader> {
public:
    static constexpr int kIndicatorTag = 8080;

    ImageDownloader() = default;
    ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    const std::string& imageURLString() const { return imageURLString_; }
    void setImageURLString(std::string url) { imageURLString_ = std::move(url); }
    std::weak_ptr<ImageDownloaderDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ImageDownloaderDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<ui::ImageView> view) { imageView_ = std::move(view); }
    bool indicator() const { return indicator_; }
    void setIndicator(bool indicator) { indicator_ = indicator; }
    bool flagNotify() const { return flagNotify_; }
    void setFlagNotify(bool notify) { flagNotify_ = notify; }
    int imgType() const { return imgType_; }
    void setImgType(int type) { imgType_ = type; }

    // A new start replaces (and cancels) the previous transfer and queue.
    void startDownload();
    void cancelDownload();
    // The view has been asked for another picture: the transfer goes on for the cache file and the notification,
    // but the view is no longer written (its spinner goes now).
    void releaseImageView();

private:
    void finish(const std::string& body, const std::shared_ptr<ui::Image>& picture);
    void removeIndicator();

    std::string imageURLString_;
    std::shared_ptr<ns::OperationQueue> operationQueue_;
    std::weak_ptr<ImageDownloaderDelegate> delegate_;
    std::shared_ptr<ui::ImageView> imageView_;
    bool indicator_ = false;
    bool flagNotify_ = false;
    int imgType_ = 1;
    // The current transfer's token: cleared by cancel and by a new start; read on the queue and on main.
    std::shared_ptr<std::atomic<bool>> live_;
};
