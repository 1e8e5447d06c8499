#pragma once

// The general button of the app's pages: a red count badge at the top right, the outlined looks of filter and
// category buttons (blue unselected, red selected), solid-colour state backgrounds, and three position tags
// (section, row, index) by which a list page finds the item a button belongs to.
// Main thread only; actions as ui::Control.

#include "platform/uikit/Button.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

class NQUIButton : public ui::Button {
public:
    static constexpr double kBadgeMargin = 2;

    NQUIButton();
    explicit NQUIButton(const ui::Rect& frame);
    ~NQUIButton() override;

    std::string className() const override { return "NQUIButton"; }

    int section() const { return section_; }
    void setSection(int section) { section_ = section; }
    int row() const { return row_; }
    void setRow(int row) { row_ = row; }
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // Made on the first value that shows; kept (out of the tree) while the badge is hidden.
    const std::shared_ptr<ui::Label>& lblBadge() const { return lblBadge_; }
    void setLblBadge(std::shared_ptr<ui::Label> label) { lblBadge_ = std::move(label); }
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    // Blank or "0" (nullopt is nil) hides the badge; anything else is shown as given, never shortened.
    void setBadgeValue(std::optional<std::string> value);

    // Filter looks: the title for the normal state, system font 18, rounded (5) outline of width 1, and the
    // highlighted background painted in the look's colour. markSelected leaves the highlighted title colour.
    void markUnSelected(const std::optional<std::string>& title);
    void markSelected(const std::optional<std::string>& title);
    // Components 0-255: the normal title colour and a rounded (5) outline of width 1 in that colour.
    void setBorderColorWithRedWithColorGreenWithColorBlue(double red, double green, double blue);
    void setBorderColorWithRedWithColorGreenWithColorBlue(const ui::Color& color);
    // Components 0-255: the outline's colour only.
    void setBorderColorWithRedGreenBlue(double red, double green, double blue);
    void setBorderColorWithRedGreenBlue(const ui::Color& color);
    // An image of the button's current size filled with the colour as the state's background (none for an
    // empty size).
    void setBGColorForState(const ui::Color& color, unsigned state);

    // The badge rule this button shares with NQButtonWithBadge: shows `value` in `badge` (made on first use)
    // at the owner's top right, `margin` from its right edge, or takes the badge out of the tree.
    static void applyBadgeValue(ui::View& owner, std::shared_ptr<ui::Label>& badge,
                                const std::optional<std::string>& value, double margin);

private:
    void applyFilterLook(const std::optional<std::string>& title, const ui::Color& color);

    int section_ = 0;
    int row_ = 0;
    int index_ = 0;
    std::shared_ptr<ui::Label> lblBadge_;
    std::optional<std::string> badgeValue_;
};
