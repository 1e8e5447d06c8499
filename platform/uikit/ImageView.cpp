/*
 * Chooses one picture to show from an animation frame, a highlighted image and a plain image, and
 * asks for a redraw when one of these changes. A repeating timer moves the animation on, and its
 * presence is what marks the view as animating. URL loads end in setImage, with a stored handle
 * telling the current load from stale ones.
 */
#include "platform/uikit/ImageView.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"

namespace ui {

ImageView::ImageView() : ImageView(Rect()) {}

ImageView::ImageView(const Rect& frame) : View(frame) {
    // A subclass that wants touches has to switch this back on, as ImageSequenceView does.
    setUserInteractionEnabled(false);
}

// The frame is worked out from image before the body moves it into the member; a null image gives
// an empty frame.
ImageView::ImageView(std::shared_ptr<Image> image, std::shared_ptr<Image> highlightedImage)
    : ImageView(image ? Rect(Point(), image->size()) : Rect()) {
    image_ = std::move(image);
    highlightedImage_ = std::move(highlightedImage);
}

ImageView::~ImageView() {
    if (animationTimer_) {
        animationTimer_->invalidate();
    }
    // A non-zero load_ means a load is pending. The source is held weakly, so it may already be
    // gone.
    if (auto source = loadSource_.lock(); source && load_ != 0) {
        source->cancel(load_);
    }
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    if (image == image_) {
        return;
    }
    image_ = std::move(image);
    noteVisualChange();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
    highlightedImage_ = std::move(image);
    noteVisualChange();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) {
        return;
    }
    highlighted_ = highlighted;
    noteVisualChange();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images) {
    // Read before stopping, because stopAnimating clears the timer that isAnimating tests. The
    // restart begins at frame 0 with an interval worked out for the new list; an empty list stays
    // stopped.
    bool wasAnimating = isAnimating();
    stopAnimating();
    animationImages_ = std::move(images);
    if (wasAnimating) {
        startAnimating();
    }
}

void ImageView::startAnimating() {
    if (animationImages_.empty() || isAnimating()) {
        return;
    }
    frame_ = 0;
    // The first frame is on screen before any tick, so it counts as shown.
    framesShown_ = 1;
    // The duration covers one pass: 12 frames in 0.6 s give 0.05 s each. It is read only here, so
    // a new duration takes effect at the next start.
    double perFrame =
        animationDuration_ > 0 ? animationDuration_ / static_cast<double>(animationImages_.size()) : 1.0 / 30.0;
    animationTimer_ =
        ns::Timer::scheduled(perFrame, true, ns::guard(this, [this] { advanceFrame(); }), ns::RunLoopMode::Common);
    noteVisualChange();
}

void ImageView::stopAnimating() {
    if (!animationTimer_) {
        return;
    }
    animationTimer_->invalidate();
    animationTimer_.reset();
    frame_ = 0;
    noteVisualChange();
}

void ImageView::advanceFrame() {
    std::size_t count = animationImages_.size();
    if (count == 0) {
        stopAnimating();
        return;
    }
    // With 3 frames and a repeat count of 2, the sixth frame stays for its full interval and the
    // following tick stops the animation.
    if (animationRepeatCount_ > 0 && framesShown_ >= count * static_cast<std::size_t>(animationRepeatCount_)) {
        stopAnimating();
        return;
    }
    frame_ = (frame_ + 1) % count;
    ++framesShown_;
    noteVisualChange();
}

std::shared_ptr<Image> ImageView::displayedImage() const {
    if (isAnimating() && frame_ < animationImages_.size()) {
        return animationImages_[frame_];
    }
    if (highlighted_ && highlightedImage_) {
        return highlightedImage_;
    }
    return image_;
}

void ImageView::cancelImageLoad() {
    if (auto source = loadSource_.lock(); source && load_ != 0) {
        source->cancel(load_);
    }
    // Zero matches no stored non-zero handle, so a callback that still arrives after a cancel is
    // dropped.
    load_ = 0;
    loadSource_.reset();
}

void ImageView::setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder) {
    cancelImageLoad();
    url_ = url;
    // Set even when null, so a reused view does not keep its former picture while the new one
    // loads.
    setImage(std::move(placeholder));
    auto source = RemoteImageSource::shared();
    if (url.empty() || !source) {
        return;
    }
    // The callback must be built before load returns its handle, so it reads the handle from this
    // shared box, filled just below.
    auto handle = std::make_shared<RemoteImageSource::Handle>(0);
    RemoteImageSource::Handle h = source->load(url, ns::guard(this, [this, handle](std::shared_ptr<Image> image) {
                                                   // A later load replaced this one.
                                                   if (load_ != *handle) {
                                                       return;
                                                   }
                                                   load_ = 0;
                                                   loadSource_.reset();
                                                   // A null result leaves the placeholder showing.
                                                   if (image) {
                                                       setImage(std::move(image));
                                                   }
                                               }));
    *handle = h;
    load_ = h;
    loadSource_ = source;
}

Size ImageView::sizeThatFits(Size /*size*/) const {
    // The offered size is ignored, and the answer follows whichever picture is showing, so
    // highlighting can change it.
    auto image = displayedImage();
    return image ? image->size() : Size();
}

void ImageView::drawContent(GraphicsContext& ctx, const Rect& bounds) {
    if (auto image = displayedImage()) {
        ctx.drawImage(*image, bounds, contentMode());
    }
}

} // namespace ui
