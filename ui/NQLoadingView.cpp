/*
 * Builds a dark rounded box with a spinner above a line of text, inside a control view that can
 * fill the overlay or shrink to a strip. Showing starts the spinner and lays the box out around
 * the current text before the pop-up appears; closing stops the spinner first. The layout reads
 * the control view's shape and the half-player flag, so both must be set before updateSubcontrol
 * runs.
 */
#include "ui/NQLoadingView.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextMeasurer.h"

#include <cmath>
#include <numbers>

namespace {

const char* const kLoadingText = "加载中...";

// Swaps the screen's sides for a wide shape: on a 320 by 568 screen, a 480 by 300 shape gives 568
// by 320. A square shape counts as portrait.
ui::Rect screenFrameFor(const ui::Rect& shape) {
    const ui::Rect s = ui::Screen::shared()->bounds();
    const double w = std::trunc(s.size.width);
    const double h = std::trunc(s.size.height);
    return shape.size.height < shape.size.width ? ui::Rect(0, 0, h, w) : ui::Rect(0, 0, w, h);
}

} // namespace

NQLoadingView::NQLoadingView(const ui::Rect& frame) : NQCustomPopView(screenFrameFor(frame)) {
    initSubcontrol();
    bCloseWhenClickBack = 0;
}

void NQLoadingView::initSubcontrol() {
    controlView_ = std::make_shared<ui::View>(frame());
    controlView_->setBackgroundColor(ui::Color());
    addSubview(controlView_);
    bgView_ = std::make_shared<ui::View>();
    bgView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    controlView_->addSubview(bgView_);
    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    spinner_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                  ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    bgView_->addSubview(spinner_);
    loadingLabel_ = std::make_shared<ui::Label>();
    loadingLabel_->setBackgroundColor(ui::Color());
    loadingLabel_->setFont(ui::Font::systemFont(14));
    loadingLabel_->setTextColor(ui::Color::whiteColor());
    loadingLabel_->setTextAlignment(ui::TextAlignment::Center);
    loadingLabel_->setNumberOfLines(0);
    bgView_->addSubview(loadingLabel_);
}

void NQLoadingView::startAnimating() {
    if (!spinner_->isAnimating()) {
        spinner_->startAnimating();
    }
    // Laying out on each start picks up text set since the last one.
    updateSubcontrol(isBlankString(drawContentInfo_) ? std::string(kLoadingText) : drawContentInfo_);
}

void NQLoadingView::stopAnimating() {
    if (spinner_->isAnimating()) {
        spinner_->stopAnimating();
    }
}

void NQLoadingView::show(bool animated) {
    startAnimating();
    NQCustomPopView::show(animated);
}

void NQLoadingView::close(bool animated) {
    stopAnimating();
    NQCustomPopView::close(animated);
}

void NQLoadingView::updateSubcontrol(const std::string& text) {
    const ui::Rect s = ui::Screen::shared()->bounds();
    const double W = s.size.width;
    const double H = s.size.height;
    bgView_->layer()->setCornerRadius(10);
    bgView_->setClipsToBounds(true);
    const ui::Size t = ui::TextMeasurer::shared()->sizeOfText(text, loadingLabel_->font(), {W, 1e6},
                                                              ui::LineBreakMode::CharacterWrap, 1);
    // The box is at least 110 wide; from 110 up the text gets 30 more, cut to a whole number. A 90
    // wide text gives 110, a 200.6 wide one gives 230.
    const double b = t.width < 110 ? 110 : std::trunc(t.width + 30);
    const ui::Rect control = controlView_->frame();
    // Whole-number halving keeps the box on whole points: 205 gives 102.
    const auto half = [](double v) { return double(static_cast<long long>(std::trunc(v)) / 2); };
    if (control.size.height > control.size.width) {
        bgView_->setFrame({half(W - b), half(H - 80 - 50 - 44 - 20), b, 80});
    } else {
        // A wide control view lies along the screen's long side, so H serves as the width here.
        // For 320 by 568 and b = 110 the box starts at (229, 110).
        bgView_->setFrame({half(H - b), half(W - 80 - 20), b, 80});
    }
    // Half mode overrides either placement above with a fixed top of 70.
    if (isHalfPlayerMode_) {
        bgView_->setFrame({half(W - b), 70, b, 80});
    }
    loadingLabel_->setText(text);
    loadingLabel_->setFrame({0, 52, b, 16});
    const ui::Point c = loadingLabel_->center();
    // The label's centre is at y = 52 + 8 = 60, which puts the spinner's centre at 28, above the
    // text.
    spinner_->setCenter({c.x, c.y - 32});
}

void NQLoadingView::setFrameWithPlayerStyleAndInterfaction(bool halfStyle, int interfaceOrientation) {
    const ui::Rect s = ui::Screen::shared()->bounds();
    // Clears an earlier turn, since orientations other than 3 and 4 set none of their own.
    setTransform(ui::AffineTransform::identity());
    if (interfaceOrientation == 4) {
        setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    } else if (interfaceOrientation == 3) {
        setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    }
    // Set after the turn: the frame is in the parent's coordinates, while a quarter turn swaps the
    // view's own width and height. That is why the control view below takes the screen's height as
    // its width.
    setFrame(s);
    if (halfStyle) {
        controlView_->setFrame({0, 0, s.size.height, 180});
        isHalfPlayerMode_ = true;
        setFTopSpace(0);
        setFBottomSpace(s.size.height - 180);
    } else {
        controlView_->setFrame({0, 0, s.size.height, s.size.width});
        isHalfPlayerMode_ = false;
        setFTopSpace(0);
        setFBottomSpace(0);
    }
    // Comes last because it reads the control view's new shape and isHalfPlayerMode_. It lays out
    // the default text; the next startAnimating brings back a custom one.
    updateSubcontrol(kLoadingText);
}
