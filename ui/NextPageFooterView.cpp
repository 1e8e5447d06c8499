/*
 * Switches a list footer between its loading and last-page looks by hiding and showing tagged
 * subviews. setState picks the look, and the constructor starts with the loading one. The method
 * for each look hides the other's views, then reuses its own if the tags find them and makes them
 * otherwise.
 */
#include "ui/NextPageFooterView.h"

#include "Utility/ViewAdditions/SubView.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

#include <memory>

namespace {

constexpr double kSpinnerShift = 40; // the spinner sits this far left of the caption's middle

} // namespace

NextPageFooterView::NextPageFooterView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clearColor());
    createFooterView();
}

// A repeated state is not skipped: its look is centred again, so setting the same state after a
// width change brings the pieces back to the middle.
void NextPageFooterView::setState(int state) {
    state_ = state;
    if (state == 1 || state == 2) {
        createFooterView();
    } else if (state == 3) {
        createLastFooterView();
    }
}

void NextPageFooterView::createFooterView() {
    // center() is in the superview's space; the views keep the footer at x = 0, so it is half the width.
    const double midX = center().x;
    if (!subviews().empty()) {
        if (auto last = childWithTag<ui::View>(*this, kLastPageTag)) {
            last->setHidden(true);
        }
        auto caption = childWithTag<ui::ImageView>(*this, kCaptionTag);
        auto spinner = childWithTag<ui::ActivityIndicatorView>(*this, kSpinnerTag);
        if (caption && spinner) {
            caption->setHidden(false);
            spinner->setHidden(false);
            spinner->startAnimating();
            // Only x is worked out again. The y already holds the 4-point drop given at creation,
            // and adding it here would push the pieces lower on each call.
            spinner->setCenter({midX - kSpinnerShift, spinner->center().y});
            caption->setCenter({midX, caption->center().y});
            return;
        }
    }
    const double top = frame().size.height - kHeight;
    auto caption = std::make_shared<ui::ImageView>(ui::Image::imageNamed("channel_load_font.png"));
    caption->setBackgroundColor(ui::Color::clearColor());
    caption->setFrame(ui::Rect(0, top, 160, kHeight));
    // The frame has to be set first, since its middle supplies y: in a footer 33 high, top is 0,
    // the middle is 16.5 and the final centre is 20.5.
    caption->setCenter({midX, caption->center().y + 4});
    caption->setTag(kCaptionTag);
    addSubview(caption);

    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setFrame(ui::Rect(0, top, 30, kHeight));
    spinner->setBackgroundColor(ui::Color::clearColor());
    spinner->startAnimating();
    spinner->setTag(kSpinnerTag);
    spinner->setCenter({midX - kSpinnerShift, spinner->center().y + 4});
    addSubview(spinner);
}

void NextPageFooterView::createLastFooterView() {
    auto spinner = childWithTag<ui::ActivityIndicatorView>(*this, kSpinnerTag);
    if (spinner) {
        // Stopped as well as hidden, so it does not animate out of sight; createFooterView starts
        // it again.
        spinner->stopAnimating();
        spinner->setHidden(true);
    }
    if (auto caption = childWithTag<ui::View>(*this, kCaptionTag)) {
        caption->setHidden(true);
    }
    const double w = frame().size.width;
    // Centred and resting on the bottom edge: a footer 320 wide and 50 high gives x = (320 - 163)
    // / 2 = 78.5 and y = 50 - 33 = 17.
    const ui::Rect rect((w - 163) / 2, frame().size.height - kHeight, 163, kHeight);
    if (auto last = childWithTag<ui::ImageView>(*this, kLastPageTag)) {
        last->setHidden(false);
        last->setFrame(rect);
        return;
    }
    auto last = std::make_shared<ui::ImageView>(rect);
    last->setBackgroundColor(ui::Color::clearColor());
    last->setTag(kLastPageTag);
    addSubview(last);
}
