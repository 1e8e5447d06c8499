#pragma once

// The showcase's last page: a picture that follows the height of the finger, one of fifteen ("1_1.png" at the top
// to "1_15.png" at the bottom), a new one every 54 points. Touches above or below the view keep the first or the
// last picture. Interactive only when the owner turns user interaction on. Main thread only.

#include "platform/uikit/ImageView.h"

#include <string>

class NQAdRotateView : public ui::ImageView {
public:
    static constexpr double kBandHeight = 54;
    static constexpr int kPictureCount = 15;

    using ui::ImageView::ImageView;
    std::string className() const override { return "NQAdRotateView"; }

    // The picture number shown for a touch at height y in the view.
    static int pictureNumberAt(double y);
    static std::string pictureName(int number);

    int increment() const { return increment_; }
    void setIncrement(int increment) { increment_ = increment; }

    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    int increment_ = 0;
};
