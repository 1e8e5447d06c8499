/*
 * Lays out a row of page dots and picks the picture for each one. Changing the page count rebuilds
 * the dot views, and each setter here ends in updateDots, which finds the dots again by tag and
 * sets their frames and pictures from the stored fields.
 */
#include "ui/NQPageControl.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

#include <memory>

NQPageControl::NQPageControl() = default;

NQPageControl::NQPageControl(const ui::Rect& frame) : ui::View(frame) {}

void NQPageControl::setNumberOfPages(int pages) {
    removeSubViews(*this);
    numberOfPages_ = pages;
    for (int i = 0; i < pages; ++i) {
        auto dot = std::make_shared<ui::ImageView>(ui::Rect());
        // Tag 0 is UIKit's default, so counting from 1 keeps an untagged view from being taken for
        // a dot.
        dot->setTag(i + 1);
        addSubview(dot);
    }
    updateDots();
}

void NQPageControl::setCurrentPage(int page) {
    currentPage_ = page;
    updateDots();
}

void NQPageControl::setDiameter(double diameter) {
    diameter_ = diameter;
    updateDots();
}

void NQPageControl::setSpace(double space) {
    space_ = space;
    updateDots();
}

void NQPageControl::updateDots() {
    const ui::Rect b = bounds();
    const double y = b.origin.y + b.size.height / 2 - diameter_ / 2;
    if (numberOfPages_ < 1) {
        return;
    }
    const std::string active = isBlankString(dotActiveImageName_) ? kDefaultActiveImageName : dotActiveImageName_;
    const std::string inactive =
        isBlankString(dotInactiveImageName_) ? kDefaultInactiveImageName : dotInactiveImageName_;
    // Five dots of 16 with gaps of 16 in a width of 320 start at (320 - 32 x 5) / 2 = 80.
    double x = (b.size.width - (diameter_ + space_) * numberOfPages_) / 2;
    for (int i = 0; i < numberOfPages_; ++i) {
        if (auto dot = childWithTag<ui::ImageView>(*this, i + 1)) {
            dot->setFrame(ui::Rect(x, y, diameter_, diameter_));
            dot->setImage(ui::Image::imageNamed(i == currentPage_ ? active : inactive));
        }
        // Outside the test above, so a dot that is not found leaves its place empty and the others
        // stay put.
        x += diameter_ + space_;
    }
}
