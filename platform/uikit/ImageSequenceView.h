#pragma once

// ui::ImageSequenceView: an image view that steps through a numbered series of pictures as a finger moves
// sideways over it: "<prefix><n>.<extension>" for n from 0 to count − 1. Every stepDistance points of travel to
// the right show the next picture and to the left the previous one, wrapping round at both ends (a series that
// turns an object all the way round). Interactive from creation. Main thread only.

#include "platform/uikit/ImageView.h"

#include <string>

namespace ui {

class ImageSequenceView : public ImageView {
public:
    static constexpr double kDefaultStepDistance = 30;

    ImageSequenceView(const Rect& frame, std::string prefix, std::string extension, int count);
    std::string className() const override { return "ImageSequenceView"; }

    int numberOfImages() const { return count_; }
    int currentIndex() const { return index_; }
    // Shows picture `index`, wrapped into the series.
    void setCurrentIndex(int index);
    double stepDistance() const { return stepDistance_; }
    void setStepDistance(double points);
    // The picture name of `index` ("adcar3.png").
    std::string imageNameAtIndex(int index) const;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;

private:
    std::string prefix_;
    std::string extension_;
    int count_ = 0;
    int index_ = 0;
    double stepDistance_ = kDefaultStepDistance;
    double anchorX_ = 0; // where the last step was taken, in the view's space
};

} // namespace ui
