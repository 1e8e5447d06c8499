/*
 * Extends the platform button with a count badge and a few outlined colour looks. The badge label
 * is made on first need, then updated, detached or attached again as the value changes. The looks
 * set title colours, a rounded border and, for the filter variants, a filled picture for the
 * pressed state. That picture is drawn at the current frame size, so the button needs its frame
 * before a filter look is applied.
 */
#include "ui/NQUIButton.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ViewAdditions/ImageExtensions.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/Palette.h"

namespace {} // namespace

NQUIButton::NQUIButton() = default;

NQUIButton::NQUIButton(const ui::Rect& frame) : ui::Button(frame) {}

NQUIButton::~NQUIButton() = default;

// The badge is passed by reference so that a label made here lands in the caller's field and is
// reused next time.
void NQUIButton::applyBadgeValue(ui::View& owner, std::shared_ptr<ui::Label>& badge,
                                 const std::optional<std::string>& value, double margin) {
    // No value, a blank one and exactly "0" all take the badge off its superview; the label itself
    // is kept.
    if (!value || isBlankString(*value) || *value == "0") {
        if (badge && badge->superview()) {
            badge->removeFromSuperview();
        }
        return;
    }
    if (!badge) {
        badge = std::make_shared<ui::Label>();
        badge->setTextAlignment(ui::TextAlignment::Center);
        badge->setFont(ui::Font::boldSystemFont(12));
        badge->setTextColor(ui::Color::whiteColor());
        badge->setBackgroundColor(ui::Color::redColor());
        badge->layer()->setMasksToBounds(true);
        badge->layer()->setBorderWidth(2);
        badge->layer()->setBorderColor(ui::Color::whiteColor());
    }
    if (!badge->superview()) {
        owner.addSubview(badge);
    }
    badge->setText(*value);
    const ui::Size text = ui::TextMeasurer::shared()->sizeOfLine(*value, badge->font());
    const double ownerWidth = owner.frame().size.width;
    double w = text.width + 6;
    // The cap comes before the circle rule, so in an owner narrower than the badge's height the
    // circle wins. For a 60-wide owner, a text of 7 by 15 gives w 13 and h 19, so w becomes 19 and
    // x is 41 less the margin; a text 80 wide is capped at 60.
    if (w > ownerWidth) {
        w = ownerWidth;
    }
    const double h = text.height + 4;
    if (w < h) {
        w = h; // a short value is a circle
    }
    badge->layer()->setCornerRadius(h / 2);
    badge->setFrame(ui::Rect(ownerWidth - w - margin, 3, w, h));
}

void NQUIButton::setBadgeValue(std::optional<std::string> value) {
    badgeValue_ = std::move(value);
    applyBadgeValue(*this, lblBadge_, badgeValue_, kBadgeMargin);
}

// One colour serves both the border and the pressed background.
void NQUIButton::applyFilterLook(const std::optional<std::string>& title, const ui::Color& color) {
    setTitleForState(title, ui::ControlStateNormal);
    titleLabel()->setFont(ui::Font::systemFont(18));
    layer()->setMasksToBounds(true);
    layer()->setCornerRadius(5);
    layer()->setBorderWidth(1);
    layer()->setBorderColor(color);
    setBGColorForState(color, ui::ControlStateHighlighted);
}

void NQUIButton::markUnSelected(const std::optional<std::string>& title) {
    setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateSelected);
    setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    applyFilterLook(title, palette::brandBlue());
}

// Changes the look alone; the control's own selected state stays as it was.
void NQUIButton::markSelected(const std::optional<std::string>& title) {
    setTitleColorForState(palette::brandRed(), ui::ControlStateNormal);
    setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateSelected);
    applyFilterLook(title, palette::brandRed());
}

void NQUIButton::setBorderColorWithRedWithColorGreenWithColorBlue(double red, double green, double blue) {
    setBorderColorWithRedWithColorGreenWithColorBlue(ui::Color::rgb255(red, green, blue));
}

// Colours the title as well as the border, and sets the width and radius that the border needs to
// show.
void NQUIButton::setBorderColorWithRedWithColorGreenWithColorBlue(const ui::Color& color) {
    setTitleColorForState(color, ui::ControlStateNormal);
    layer()->setMasksToBounds(true);
    layer()->setCornerRadius(5);
    layer()->setBorderWidth(1);
    setBorderColorWithRedGreenBlue(color);
}

void NQUIButton::setBorderColorWithRedGreenBlue(double red, double green, double blue) {
    setBorderColorWithRedGreenBlue(ui::Color::rgb255(red, green, blue));
}

// Changes nothing but the colour, so the border is visible only if a width was set before.
void NQUIButton::setBorderColorWithRedGreenBlue(const ui::Color& color) {
    layer()->setBorderColor(color);
}

void NQUIButton::setBGColorForState(const ui::Color& color, unsigned state) {
    // Without a picture the state keeps its previous background. A later resize does not redraw
    // the picture.
    if (auto image = imageWithColorSize(color, frame().size)) {
        setBackgroundImageForState(std::move(image), state);
    }
}
