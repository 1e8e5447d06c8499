/*
 * Builds a label already measured to its text, so that a caller only has to read its size and move
 * it into place.
 */
#include "Player/code/Membership/MembershipViewParts.h"

#include "platform/uikit/Font.h"

namespace membership_views {

std::shared_ptr<ui::Label> fittedLabel(const std::string& text, double fontSize, const ui::Color& colour,
                                       ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(ui::Rect());
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setText(text);
    // Measures with the font and text set above, so it has to come last.
    label->sizeToFit();
    return label;
}

} // namespace membership_views
