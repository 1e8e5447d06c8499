#pragma once

// ui::ImageView: shows an image (or its highlighted image) fitted by the content mode, or plays a sequence of
// frames on the loop clock. Pictures from URLs come through the installed ui::RemoteImageSource: the
// placeholder shows at once, a new load cancels the view's previous one, and the picture is only set while the
// view lives. Not interactive by default. Main thread only.

#include "platform/uikit/RemoteImageSource.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ns {
class Timer;
}

namespace ui {

class Image;

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image.
    explicit ImageView(std::shared_ptr<Image> image, std::shared_ptr<Image> highlightedImage = nullptr);
    ~ImageView() override;

    std::string className() const override { return "UIImageView"; }

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // Frame animation: duration 0 means 1/30 s a frame; repeat count 0 repeats until stopped.
    const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animationTimer_ != nullptr; }
    // The index of the animation frame showing (meaningful while animating).
    std::size_t animationFrame() const { return frame_; }

    // What is drawn now: the animation frame, else the highlighted image when highlighted, else the image.
    std::shared_ptr<Image> displayedImage() const;

    void setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder = nullptr);
    void cancelImageLoad();
    const std::string& imageURL() const { return url_; }

    Size sizeThatFits(Size size) const override; // the image's size
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;

private:
    void advanceFrame();

    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<Image>> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    std::shared_ptr<ns::Timer> animationTimer_;
    std::size_t frame_ = 0;
    std::size_t framesShown_ = 0;
    std::string url_;
    RemoteImageSource::Handle load_ = 0;
    std::weak_ptr<RemoteImageSource> loadSource_; // the source the pending load went to
};

} // namespace ui
