/*
 * Builds a car page in two steps and swaps its picture as parts are dropped. The constructor adds
 * the car picture; didMake adds the draggable parts, so partAt finds none before it has run. The
 * tag links the steps: it is set from the part's index, looked up by partAt and turned into a
 * picture number on a drop.
 */
#include "advertising/NQAdCarView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

#include <cstdio>

namespace {

std::string numbered(const char* format, int number) {
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

} // namespace

void NQAdDragFeedback::NQDragViewBeganDragging(NQDragView* view) {
    ui::View::animate(0.2, [view] { view->setAlpha(0.7); });
}

void NQAdDragFeedback::NQDragViewEnteredTarget(NQDragView* view) {
    view->setTransform(ui::affineTransformMakeScale(1.3, 1.3));
    view->setAlpha(0.6);
}

void NQAdDragFeedback::NQDragViewLeftTarget(NQDragView* view) {
    // Undoes the scale only; the alpha of 0.6 stays until the drag ends and fades it back to 1.
    view->setTransform(ui::AffineTransform::identity());
}

void NQAdDragFeedback::NQDragViewEndedDragging(NQDragView* view) {
    ui::View::animate(0.2, [view] { view->setAlpha(1); });
}

NQAdCarView::NQAdCarView(const ui::Rect& frame, int kind, int number)
    : ui::Control(frame), adType_(kind), adNumber_(number) {
    adImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 1024, 748));
    adImageView_->setBackgroundColor(ui::Color::clearColor());
    adImageView_->setImage(ui::Image::imageNamed(carPicture(1)));
    addSubview(adImageView_);
}

void NQAdCarView::didMake() {
    const bool colours = adType_ == kColourKind;
    for (int i = 0; i < adNumber_; ++i) {
        // Parts stand in one row at a fixed step: the colour sample with i = 2 starts at x = 160 +
        // 91 * 2 = 342.
        const ui::Rect frame = colours ? ui::Rect(160 + 91 * i, 568, 64, 70) : ui::Rect(107 + 170 * i, 640, 130, 45);
        const ui::Rect target = colours ? ui::Rect(112, 200, 800, 200) : ui::Rect(112, 200, 800, 300);
        auto part =
            std::make_shared<NQDragView>(frame, numbered(colours ? "color%d.png" : "inner%d.png", i + 1), target);
        // The page holds its parts as subviews, so their link back is weak and forms no ownership
        // cycle.
        part->setDelegate(ns::weakSelf<NQDragViewDelegate>(this));
        part->setTag(kFirstPartTag + i);
        addSubview(part);
    }
}

std::string NQAdCarView::carPicture(int number) const {
    return numbered(adType_ == kColourKind ? "adcar_color%d.png" : "adcar_inner%d.png", number);
}

std::shared_ptr<NQDragView> NQAdCarView::partAt(int index) {
    return std::dynamic_pointer_cast<NQDragView>(viewWithTag(kFirstPartTag + index));
}

void NQAdCarView::NQDragViewDidInter(NQDragView* view) {
    // Tags start at 100 and pictures at 1, hence the 99: tag 102 shows picture 3. Change it
    // together with kFirstPartTag.
    adImageView_->setImage(ui::Image::imageNamed(carPicture(view->tag() - 99)));
}
