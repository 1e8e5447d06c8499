/*
 * Turns the height of a moving finger into a band number, the number into a picture name, and
 * shows that picture.
 */
#include "advertising/NQAdRotateView.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>

int NQAdRotateView::pictureNumberAt(double y) {
    if (!std::isfinite(y)) {
        return 1;
    }
    const double whole = std::trunc(y);
    // At y = 120, 120 / 54 floors to 2, giving picture 3; y = 900 gives 17, clamped to 15.
    const double band = std::floor(whole / kBandHeight) + 1;
    return static_cast<int>(std::clamp(band, 1.0, static_cast<double>(kPictureCount)));
}

std::string NQAdRotateView::pictureName(int number) {
    return "1_" + std::to_string(number) + ".png";
}

void NQAdRotateView::touchesMoved(const ui::TouchSet& touches, const ui::Event* /*event*/) {
    if (auto touch = touches.anyObject()) {
        setImage(ui::Image::imageNamed(pictureName(pictureNumberAt(touch->locationInView(this).y))));
    }
}
