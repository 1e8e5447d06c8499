/*
 * Lays out one clear picture area inside a wider root view and, once the view is loaded, hands
 * that view to the showcase's shared swipe helper.
 */
#include "advertising/NQAdCarViewController.h"

#include "Utility/GlobalInterface.h"
#include "advertising/NQAdCarView.h"
#include "advertising/NQAdSequenceViewController.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/ImageView.h"

void NQAdCarViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 3072, 768));
    adImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 1024, 748));
    adImageView_->setBackgroundColor(ui::Color::clearColor());
    root->addSubview(adImageView_);
    setView(root);
}

void NQAdCarViewController::viewDidLoad() {
    NQAdSequenceViewController::addTwoFingerSwipes(
        view(), ns::guard(this, [this](bool toTheRight) {
            // The helper reports a leftward swipe too, as false; with no further page to turn to,
            // it is ignored.
            if (toTheRight) {
                GlobalInterface::QiroDismissPresentViewControllerAnimatedAnimated(shared_from_this(), true);
            }
        }));
}
