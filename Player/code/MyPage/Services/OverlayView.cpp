/*
 * Draws what lies over the camera picture: instructions, a red line or background image, and marks
 * for the points found. Its mode, fixed at construction, selects one of two layouts: one for 1D
 * bar codes with text turned by a quarter, and one with a square crop area. didMake adds the
 * optional licence and cancel buttons, layoutSubviews places the cancel button, and the setters
 * for texts and points store a value and ask for a redraw, which drawRect carries out. Taps on
 * cancel go to the delegate.
 */
#include "Player/code/MyPage/Services/OverlayView.h"

#include "Utility/DeviceManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kMarkSize = 10;
constexpr double kScanLineTravel = 235;
constexpr double kScanSeconds = 3;

std::string localized(const std::string& key, const std::string& fallback) {
    return ns::Bundle::mainBundle()->localizedString(key, fallback);
}

} // namespace

OverlayView::OverlayView(const ui::Rect& frame, bool cancelEnabled, bool oneDMode, bool showLicense)
    : ui::View(frame), cancelEnabled_(cancelEnabled), oneDMode_(oneDMode), showLicense_(showLicense) {
    const double width = frame.size.width;
    // 1D mode uses the whole frame. Otherwise the crop is a square as wide as the frame, 10 down
    // from the top: a width of 320 gives (0, 10, 320, 320).
    cropRect_ = oneDMode ? ui::Rect(0, 0, width, frame.size.height) : ui::Rect(0, 10, width, width);
    setBackgroundColor(ui::Color::clearColor());
    instructionsLabel_ = std::make_shared<ui::Label>();
}

// The buttons call back through a weak reference to this view, which needs a shared owner, so they
// are made here and not in the constructor.
void OverlayView::didMake() {
    if (showLicense_) {
        auto info = ui::Button::buttonWithType(ui::ButtonType::InfoLight);
        const ui::Size size = info->frame().size;
        info->setFrame({{bounds().size.width - size.width - 10, bounds().size.height - size.height - 10}, size});
        info->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { showLicenseAlert(); },
            ui::ControlEventTouchUpInside);
        addSubview(info);
        licenseButton_ = info;
    }
    if (cancelEnabled_) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
        button->setTitleForState(localized("OverlayView cancel button title", "Cancel"), ui::ControlStateNormal);
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { cancel(); }, ui::ControlEventTouchUpInside);
        addSubview(button);
        cancelButton_ = button;
    }
}

void OverlayView::setDisplayedMessage(const std::string& text) {
    displayedMessage_ = text;
    setNeedsDisplay();
}

void OverlayView::setTitleMessage(const std::string& text) {
    titleMessage_ = text;
    setNeedsDisplay();
}

void OverlayView::setCancelButtonTitle(const std::string& title) {
    cancelButtonTitle_ = title;
    // There is no button when cancelling was not enabled; the title is then only stored.
    if (auto button = cancelButton()) {
        button->setTitleForState(title, ui::ControlStateNormal);
    }
}

void OverlayView::setPoints(std::vector<ui::Point> points) {
    points_ = std::move(points);
    if (points_.size() > kMaxPoints) {
        // Drops points from the front, so the last kMaxPoints of the list remain.
        points_.erase(points_.begin(), points_.end() - kMaxPoints);
    }
    setBackgroundColor(ui::Color(1, 1, 1, 0.25));
    setNeedsDisplay();
}

void OverlayView::setPoint(ui::Point point) {
    if (points_.size() >= kMaxPoints) {
        // Makes room by dropping the oldest point first, so the list does not grow past the limit.
        // Unlike setPoints, this leaves the background as it is.
        points_.erase(points_.begin());
    }
    points_.push_back(point);
    setNeedsDisplay();
}

// Turns a point by a quarter around the middle of the crop size. With a crop of 320 x 320 the
// centre (160, 160) stays put, (100, 160) becomes (160, 100) and (160, 100) becomes (220, 160).
ui::Point OverlayView::map(ui::Point point) const {
    const double w = cropRect_.size.width / 2;
    const double h = cropRect_.size.height / 2;
    return {w - (point.y - h), h + (point.x - w)};
}

void OverlayView::cancel() {
    if (auto target = delegate()) {
        target->cancelled();
    }
}

void OverlayView::showLicenseAlert() {
    auto alert = std::make_shared<ui::AlertView>(
        localized("OverlayView license alert title", "License"),
        localized("OverlayView license alert message",
                  "Scanning functionality provided by ZXing library, licensed under Apache 2.0 license."),
        ns::weakSelf<ui::AlertViewDelegate>(this), localized("OverlayView license alert cancel title", "OK"),
        std::vector<std::string>{localized("OverlayView license alert view title", "View License")});
    alert->show();
}

void OverlayView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Only the "View License" button opens the address; the other one just closes the alert.
    if (index == alert.firstOtherButtonIndex()) {
        ui::Application::shared()->openURL(kLicenseAddress);
    }
}

void OverlayView::scanAnimation() {
    if (!scanLine_) {
        return;
    }
    const int model = DeviceManager::getDevicePlatform();
    // The line starts at 98 on models 10 and 11 and at 58 on others, and ends 235 lower, at 333 or
    // 293.
    const double top = (model == 10 || model == 11) ? 98 : 58;
    scanLine_->setFrame(ui::Rect(39, top, 241, 10));
    ui::View::animate(
        kScanSeconds, 0, ui::ViewAnimationOptionCurveLinear,
        [this, top] { scanLine_->setFrame(ui::Rect(39, top + kScanLineTravel, 241, 10)); },
        ns::guard(this, [this](bool) { scanAnimation(); }));
}

void OverlayView::layoutSubviews() {
    auto button = cancelButton();
    if (!button) {
        return;
    }
    if (oneDMode_) {
        button->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        // Tall and narrow because the title runs down the screen in this mode.
        button->setFrame(ui::Rect(20, 175, 45, 130));
        return;
    }
    const double width = 100;
    // Centred, 20 below the crop: with a width of 320 the button starts at (110, 350).
    button->setFrame(
        ui::Rect((bounds().size.width - width) / 2, cropRect_.origin.y + cropRect_.size.height + 20, width, 50));
}

void OverlayView::drawRect(ui::GraphicsContext& ctx, const ui::Rect& /*rect*/) {
    const ui::Color white = ui::Color::whiteColor();
    if (oneDMode_) {
        const std::string text =
            localized("OverlayView 1d instructions", "Place a red line over the bar code to be scanned.");
        ctx.save();
        // After the quarter turn the x axis points down the screen and the y axis to the left, so
        // the text's width is the crop's height. In a crop 320 wide the origin is at x = 200 and
        // the text, 40 high, covers 160 to 200, right beside the red line.
        ctx.translate(cropRect_.origin.x + cropRect_.size.width / 2 + 40, cropRect_.origin.y);
        ctx.rotate(std::numbers::pi / 2);
        ctx.drawText(text, ui::Rect(0, 0, cropRect_.size.height, 40), ui::Font::fontWithName("Helvetica", 15), white,
                     ui::TextAlignment::Center);
        // The line below uses unturned coordinates, so the turn has to be undone first.
        ctx.restore();
        const double x = cropRect_.origin.x + cropRect_.size.width / 2;
        ctx.drawLine({x, cropRect_.origin.y}, {x, cropRect_.origin.y + cropRect_.size.height}, ui::Color(1, 0, 0, 1),
                     1);
    } else {
        // Drawn before the texts, which would otherwise lie hidden under the image.
        if (auto background = ui::Image::imageNamed("QRCodeBg")) {
            ctx.drawImageAtPoint(*background, {0, 0});
        }
        ctx.drawText(titleMessage_, ui::Rect(110, 20, 100, 30), ui::Font::systemFont(12), white,
                     ui::TextAlignment::Center);
        ctx.drawText(displayedMessage_,
                     ui::Rect(10, cropRect_.origin.y + cropRect_.size.height, bounds().size.width - 20, 40),
                     ui::Font::systemFont(11), white, ui::TextAlignment::Center);
    }
    const ui::Color mark(0, 1, 0, 1);
    if (oneDMode_) {
        // A line needs two ends; with fewer points nothing is marked. Points after the second are
        // ignored in this mode.
        if (points_.size() >= 2) {
            ctx.drawLine(map(points_[0]), map(points_[1]), mark, 1);
        }
        return;
    }
    for (const auto& point : points_) {
        const ui::Point p = map(point);
        // Half the mark size is taken off to centre the square on the point: a mapped point (160,
        // 100) gives a square from (155, 95) to (165, 105).
        ctx.strokeRect(ui::Rect(p.x - kMarkSize / 2, p.y - kMarkSize / 2, kMarkSize, kMarkSize), mark, 1);
    }
}
