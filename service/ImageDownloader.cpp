#include "service/ImageDownloader.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/network/HTTPRequestOperation.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "service/ImageCacheManager.h"

ImageDownloader::~ImageDownloader() {
    if (live_) {
        live_->store(false);
    }
}

void ImageDownloader::startDownload() {
    if (imageView_ && indicator_) {
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
        spinner->setTag(kIndicatorTag);
        spinner->setFrame({0, 0, 35, 35});
        imageView_->addSubview(spinner);
        const ui::Point center = imageView_->center();
        const ui::Point origin = imageView_->frame().origin;
        spinner->setCenter({center.x - origin.x, center.y - origin.y});
        spinner->startAnimating();
    }

    cancelDownload(); // a restart drops the earlier transfer
    auto live = std::make_shared<std::atomic<bool>>(true);
    live_ = live;
    operationQueue_ = std::make_shared<ns::OperationQueue>();

    auto operation = std::make_shared<net::HTTPRequestOperation>(net::URLRequest(imageURLString_));
    // Its completion runs on a queue of its own: on the queue that holds it, the unfinished request and the queue
    // would hold each other, and a transfer still open at exit (the transport stopped) would never be freed.
    operation->setCallbackQueue(std::make_shared<ns::OperationQueue>());
    std::function<void(const std::string&, const std::shared_ptr<ui::Image>&)> finished =
        ns::guard(this, [this, live](const std::string& body, const std::shared_ptr<ui::Image>& picture) {
            if (live->load()) { // cancel and restart happen on main, so this test is final
                finish(body, picture);
            }
        });
    auto handOver = [finished, live](std::string body, std::shared_ptr<ui::Image> picture) {
        if (!live->load()) {
            return;
        }
        ns::dispatchAsyncMain(
            [finished, body = std::move(body), picture = std::move(picture)] { finished(body, picture); });
    };
    // Runs on the downloader's queue: only a 2xx reaches success, and the body is decoded here, off main.
    operation->setCompletionBlockWithSuccessFailure(
        [handOver](const std::shared_ptr<net::HTTPRequestOperation>& op, const ns::Value&) {
            std::string body = op->responseData();
            std::shared_ptr<ui::Image> picture = body.empty() ? nullptr : ui::Image::imageWithData(body);
            if (!picture) {
                body.clear();
            }
            handOver(std::move(body), std::move(picture));
        },
        [handOver](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error&) { handOver({}, nullptr); });
    operationQueue_->addOperation(operation);
}

void ImageDownloader::cancelDownload() {
    if (live_) {
        live_->store(false);
    }
    if (operationQueue_) {
        operationQueue_->cancelAllOperations();
    }
}

void ImageDownloader::finish(const std::string& body, const std::shared_ptr<ui::Image>& picture) {
    auto keep = shared_from_this(); // the list may hold the last reference
    live_.reset();
    bool stored = false;
    if (picture) {
        stored = ImageCacheManager::setImageDataForUrlStringWithType(body, imageURLString_, imgType_);
        if (imageView_) {
            imageView_->setImage(picture);
        }
    }
    if (indicator_) {
        removeIndicator();
    }
    if (picture) {
        if (auto delegate = delegate_.lock()) {
            delegate->imageDidLoad();
        }
    }
    ImageCacheManager::removeDownloader(keep);
    imageView_.reset();
    if (flagNotify_) {
        ImageCacheManager::postImageDidLoadNotificationAndImageTypeAndLoadResult(imageURLString_, imgType_, stored);
    }
}

void ImageDownloader::releaseImageView() {
    if (indicator_) {
        removeIndicator();
    }
    imageView_.reset();
}

void ImageDownloader::removeIndicator() {
    if (!imageView_) {
        return;
    }
    if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(imageView_->viewWithTag(kIndicatorTag))) {
        spinner->stopAnimating();
        spinner->removeFromSuperview();
    }
}
