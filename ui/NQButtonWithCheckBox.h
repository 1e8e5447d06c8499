#pragma once

// A check box (a 20 x 20 rounded box at the left, vertically centred) with a title beside it. The check mark
// ("uc_check_on_btn.png") shows exactly while the button is selected; the owner toggles the selection from
// its own action. Main thread only; actions as ui::Control.

#include "platform/uikit/Button.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQButtonWithCheckBox : public ui::Button {
public:
    static constexpr double kBoxSize = 20;

    NQButtonWithCheckBox();
    explicit NQButtonWithCheckBox(const ui::Rect& frame);
    ~NQButtonWithCheckBox() override;

    std::string className() const override { return "NQButtonWithCheckBox"; }

    const std::shared_ptr<ui::ImageView>& imgCheckOff() const { return imgCheckOff_; }
    const std::shared_ptr<ui::ImageView>& imgCheckOn() const { return imgCheckOn_; }
    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }

    void setSelected(bool selected) override;
    // Sets lblTitle's text whatever the state.
    void setTitleForState(const std::optional<std::string>& title, unsigned state) override;

private:
    void build(const ui::Rect& frame);

    std::shared_ptr<ui::ImageView> imgCheckOff_;
    std::shared_ptr<ui::ImageView> imgCheckOn_;
    std::shared_ptr<ui::Label> lblTitle_;
};
