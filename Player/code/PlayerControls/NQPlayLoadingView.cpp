/*
 * Builds a black waiting screen from a logo, a label and a spinner and keeps the last two centred
 * as a pair. setLoadingType fetches the alert text and passes it to setMessage, which does all the
 * placing; add and remove switch animation and visibility. A message has to be set before the
 * first add, because the constructor leaves the spinner at the view's origin.
 */
#include "Player/code/PlayerControls/NQPlayLoadingView.h"

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/TextMeasurer.h"

#include <cmath>

namespace {
constexpr double kSpinnerSide = 32;
constexpr double kSpinnerGap = 10;
const ui::Rect kMessageFrame{0, 330, 450, 60};
} // namespace

NQPlayLoadingView::NQPlayLoadingView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::blackColor());
    const double width = frame.size.width;

    logoView_ = std::make_shared<ui::ImageView>(ui::Rect{(width - 277) / 2, 146, 277, 80});
    logoView_->setImage(ui::Image::imageNamed("mpa-logo.png"));
    addSubview(logoView_);

    lblLoading_ = std::make_shared<NQAutoResizeLabel>(kMessageFrame);
    lblLoading_->setNMaxLines(3);
    lblLoading_->setFont(ui::Font::systemFont(18));
    lblLoading_->setTextColor(ui::Color::whiteColor());
    lblLoading_->setTextAlignment(ui::TextAlignment::Left);
    lblLoading_->setBackgroundColor(ui::Color::clearColor());
    addSubview(lblLoading_);

    viewactivityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    viewactivityIndicator_->setFrame({0, 0, kSpinnerSide, kSpinnerSide});
    addSubview(viewactivityIndicator_);
}

void NQPlayLoadingView::setLoadingType(int type) {
    loadingType_ = type;
    setMessage(NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(kLoadingAlertId));
}

void NQPlayLoadingView::setMessage(const std::string& text) {
    // The full frame is put back first because the last call narrowed the label to its text, and a
    // longer text would be laid out in that old width.
    lblLoading_->setFrame(kMessageFrame);
    lblLoading_->setText(text);

    const ui::Rect label = lblLoading_->frame();
    double w = label.size.width;
    if (lblLoading_->numberOfLines() == 1) {
        w = ui::TextMeasurer::shared()->sizeOfLine(text, lblLoading_->font()).width;
    }
    const double viewWidth = bounds().size.width;
    const double x0 = std::trunc((viewWidth - (w + kSpinnerSide + kSpinnerGap)) / 2);
    viewactivityIndicator_->setFrame(
        {x0, std::trunc(label.origin.y + (label.size.height - kSpinnerSide) / 2), kSpinnerSide, kSpinnerSide});
    lblLoading_->setFrame(
        {std::trunc(x0 + kSpinnerSide + kSpinnerGap), label.origin.y, std::trunc(w), label.size.height});
}

void NQPlayLoadingView::add() {
    setHidden(false);
    viewactivityIndicator_->startAnimating();
}

void NQPlayLoadingView::remove() {
    // This also replaces any text given to setMessage, so the next add starts with the alert text.
    setLoadingType(0);
    viewactivityIndicator_->stopAnimating();
    setHidden(true);
}
