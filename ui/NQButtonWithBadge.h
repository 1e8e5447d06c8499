#pragma once

// A tab-like button: a title label over a three-slice background (left, middle, right) taken from one of
// two image sets by the selected look, and the count badge of NQUIButton (3 from the right edge).
// An image set is a dictionary: "leftImgName", "middleImgName", "rightImgName" (image names), "leftImgWidth",
// "rightImgWidth" (numbers) and optionally "title" (replaces the title when not blank).
// Main thread only; actions as ui::Control.

#include "platform/foundation/Value.h"
#include "platform/uikit/Button.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQButtonWithBadge : public ui::Button {
public:
    static constexpr double kBadgeMargin = 3;

    // The plain button: no title, slices, badge or image sets.
    NQButtonWithBadge();
    // Slices with zero frames (left, middle, right) and the title (centred, system font 19) above them.
    explicit NQButtonWithBadge(const ui::Rect& frame);
    NQButtonWithBadge(const ui::Rect& frame, ns::Value normalImages, ns::Value selectedImages);
    ~NQButtonWithBadge() override;

    std::string className() const override { return "NQButtonWithBadge"; }

    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    void setLblTitle(std::shared_ptr<ui::Label> label) { lblTitle_ = std::move(label); }
    const std::shared_ptr<ui::Label>& lblBadge() const { return lblBadge_; }
    void setLblBadge(std::shared_ptr<ui::Label> label) { lblBadge_ = std::move(label); }
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value);

    const std::shared_ptr<ui::ImageView>& imgviewBgLeft() const { return imgviewBgLeft_; }
    const std::shared_ptr<ui::ImageView>& imgviewBgMiddle() const { return imgviewBgMiddle_; }
    const std::shared_ptr<ui::ImageView>& imgviewBgRight() const { return imgviewBgRight_; }
    void setImgviewBgLeft(std::shared_ptr<ui::ImageView> view) { imgviewBgLeft_ = std::move(view); }
    void setImgviewBgMiddle(std::shared_ptr<ui::ImageView> view) { imgviewBgMiddle_ = std::move(view); }
    void setImgviewBgRight(std::shared_ptr<ui::ImageView> view) { imgviewBgRight_ = std::move(view); }

    const ns::Value& dicNormalImg() const { return dicNormalImg_; }
    void setDicNormalImg(ns::Value images) { dicNormalImg_ = std::move(images); }
    const ns::Value& dicSelectedImg() const { return dicSelectedImg_; }
    void setDicSelectedImg(ns::Value images) { dicSelectedImg_ = std::move(images); }
    const ui::Color& colorForNormalState() const { return colorForNormalState_; }
    void setColorForNormalState(const ui::Color& color) { colorForNormalState_ = color; }
    const ui::Color& colorForSelectedState() const { return colorForSelectedState_; }
    void setColorForSelectedState(const ui::Color& color) { colorForSelectedState_ = color; }

    // Sets lblTitle's text whatever the state (the base's own title stays unset).
    void setTitleForState(const std::optional<std::string>& title, unsigned state) override;

    // Selected flag, title colour and the background slices of the selected / normal image set.
    void markSelected();
    void markUnselected();

private:
    void applyLook(const ns::Value& images, const ui::Color& titleColor);

    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Label> lblBadge_;
    std::optional<std::string> badgeValue_;
    std::shared_ptr<ui::ImageView> imgviewBgLeft_;
    std::shared_ptr<ui::ImageView> imgviewBgMiddle_;
    std::shared_ptr<ui::ImageView> imgviewBgRight_;
    ns::Value dicNormalImg_;
    ns::Value dicSelectedImg_;
    ui::Color colorForNormalState_ = ui::Color::colorWithWhiteAlpha(0.7578, 1);
    ui::Color colorForSelectedState_ = ui::Color::whiteColor();
};
