/*
 * Stateless helpers that give the action pop-ups one look, plus a bounds-checked lookup of an
 * action's title.
 */
#include "ui/NQPopActionCell.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"

namespace nq_pop {

void styleActionPanel(ui::View& panel) {
    panel.setClipsToBounds(true);
    // Opaque: the pop-ups lie over the playing film, whose title and pause button would show through their text.
    panel.setBackgroundColor(ui::Color::colorWithWhiteAlpha(0.1, 1));
    // The clipping set above makes the rounded corners cut the panel's subviews as well as its own
    // background.
    panel.layer()->setCornerRadius(4);
}

std::shared_ptr<ui::TableViewCell> makeActionCell(const char* identifier, double fontSize) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(ui::Color::clearColor());
    // The content view lies over the cell's background, so both must be clear for the panel's
    // colour to show through.
    cell->contentView()->setBackgroundColor(ui::Color::clearColor());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& label = cell->textLabel();
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    return cell;
}

ui::Color actionLineColor() {
    return ui::Color::colorWithWhiteAlpha(1, 0.5);
}

std::string actionTitleAt(const std::vector<std::string>& titles, int index) {
    // The negative test comes before the cast to an unsigned index. With three titles, 0 to 2
    // return a title, while -1 and 3 return an empty one.
    if (index < 0 || index >= int(titles.size())) {
        return {};
    }
    return titles[std::size_t(index)];
}

} // namespace nq_pop
