#pragma once

// NQRatingView: a score as a filled image over an empty one, the filled image cut at width x rating /
// maxRating (no rounding to whole stars, no upper clamp: a rating above the maximum draws past the view's edge; a
// negative one fills nothing). Pages use it for film scores, progress bars and the volume bar, each with its own
// images. Thread: main thread only; no callbacks.

#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

class NQRatingView : public ui::View {
public:
    // The stars of a film score ("star_1" empty, "star_2" filled), drawn from the left.
    explicit NQRatingView(const ui::Rect& frame = {});
    // Blank names fall back to the stars.
    NQRatingView(const ui::Rect& frame, const std::string& backgroundImg, const std::string& foregroundImg,
                 ui::ContentMode imgContentMode);

    std::string className() const override { return "NQRatingView"; }

    float rating() const { return rating_; }
    // Sizes the empty image to the whole view and the filled one to the rating's share of the width.
    void setRating(float rating);
    float maxRating() const { return maxRating_; }
    // Takes effect at the next setRating.
    void setMaxRating(float maxRating) { maxRating_ = maxRating; }

    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    void setBackgroundImageView(std::shared_ptr<ui::ImageView> view) { backgroundImageView_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& foregroundImageView() const { return foregroundImageView_; }
    void setForegroundImageView(std::shared_ptr<ui::ImageView> view) { foregroundImageView_ = std::move(view); }

private:
    void commonInit(const std::string& backgroundImg, const std::string& foregroundImg, ui::ContentMode mode);

    float rating_ = 0;
    float maxRating_ = 100;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::ImageView> foregroundImageView_;
};
