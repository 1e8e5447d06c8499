/*
 * Draws a button as a title over three background slices and switches its look between two image
 * sets. The constructors only store the sets and make empty views; markSelected and markUnselected
 * set the flag and then call applyLook, which loads the images, places the slices and may replace
 * the title. After changing a set or a state colour, call the matching mark method again to see
 * it.
 */
#include "ui/NQButtonWithBadge.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQUIButton.h"

NQButtonWithBadge::NQButtonWithBadge() = default;

NQButtonWithBadge::NQButtonWithBadge(const ui::Rect& frame) : ui::Button(frame) {
    imgviewBgLeft_ = std::make_shared<ui::ImageView>(ui::Rect());
    imgviewBgMiddle_ = std::make_shared<ui::ImageView>(ui::Rect());
    imgviewBgRight_ = std::make_shared<ui::ImageView>(ui::Rect());
    // Subviews added later lie on top, so the slices go in before the title.
    addSubview(imgviewBgLeft_);
    addSubview(imgviewBgMiddle_);
    addSubview(imgviewBgRight_);
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(0, 0, frame.size.width, frame.size.height));
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    lblTitle_->setFont(ui::Font::systemFont(19));
    lblTitle_->setBackgroundColor(ui::Color::clearColor());
    addSubview(lblTitle_); // on top of the slices
}

NQButtonWithBadge::NQButtonWithBadge(const ui::Rect& frame, ns::Value normalImages, ns::Value selectedImages)
    : NQButtonWithBadge(frame) {
    dicNormalImg_ = std::move(normalImages);
    dicSelectedImg_ = std::move(selectedImages);
}

NQButtonWithBadge::~NQButtonWithBadge() = default;

void NQButtonWithBadge::setBadgeValue(std::optional<std::string> value) {
    badgeValue_ = std::move(value);
    // The value is stored first because the helper is given the member, not the argument.
    NQUIButton::applyBadgeValue(*this, lblBadge_, badgeValue_, kBadgeMargin);
}

void NQButtonWithBadge::setTitleForState(const std::optional<std::string>& title, unsigned /*state*/) {
    if (lblTitle_) {
        // An absent title clears the label.
        lblTitle_->setText(title.value_or(std::string()));
    }
}

void NQButtonWithBadge::markSelected() {
    setSelected(true);
    applyLook(dicSelectedImg_, colorForSelectedState_);
}

void NQButtonWithBadge::markUnselected() {
    setSelected(false);
    applyLook(dicNormalImg_, colorForNormalState_);
}

void NQButtonWithBadge::applyLook(const ns::Value& images, const ui::Color& titleColor) {
    if (lblTitle_) {
        lblTitle_->setTextColor(titleColor);
    }
    // The views can be null, after the plain constructor or through the setters, so each use in
    // this method checks them.
    const auto setImage = [](const std::shared_ptr<ui::ImageView>& view, std::shared_ptr<ui::Image> image) {
        if (view) {
            view->setImage(std::move(image));
        }
    };
    // The title colour has already been applied at this point; the title text stays as it was.
    if (!images.isDictionary()) {
        // No set: empty slices that keep their frames.
        setImage(imgviewBgLeft_, nullptr);
        setImage(imgviewBgMiddle_, nullptr);
        setImage(imgviewBgRight_, nullptr);
        return;
    }
    const auto named = [](const std::string& name) { return name.empty() ? nullptr : ui::Image::imageNamed(name); };
    // The slices are placed for the frame as it is now, so after a resize a mark method has to run
    // again to fit them.
    const ui::Size size = frame().size;
    const double left = images.value("leftImgWidth").floatValue();
    const double right = images.value("rightImgWidth").floatValue();
    setImage(imgviewBgLeft_, named(images.text("leftImgName")));
    setImage(imgviewBgRight_, named(images.text("rightImgName")));
    setImage(imgviewBgMiddle_, named(images.text("middleImgName")));
    if (imgviewBgLeft_) {
        imgviewBgLeft_->setFrame(ui::Rect(0, 0, left, size.height));
    }
    if (imgviewBgRight_) {
        imgviewBgRight_->setFrame(ui::Rect(size.width - right, 0, right, size.height));
    }
    if (imgviewBgMiddle_) {
        // The middle takes what the sides leave: a width of 100 with sides of 8 and 12 puts it at
        // x 8 with width 80, and the right slice at x 88.
        imgviewBgMiddle_->setFrame(ui::Rect(left, 0, size.width - left - right, size.height));
    }
    const ns::Value title = images.value("title");
    // A title in the set overwrites one given through setTitleForState each time this look is
    // applied; a blank one leaves the current text alone.
    if (!isBlankString(title) && lblTitle_) {
        lblTitle_->setText(title.text());
    }
}
