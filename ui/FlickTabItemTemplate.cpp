/*
 * Makes and fills the tab cells in two steps: createItemWithCellSize builds an empty cell with a
 * tagged label, and initItemWithDataCellSize finds that label by its tag and writes the title and
 * colour. A cell can be filled again for another tab, so the second step sets both values each
 * time.
 */
#include "ui/FlickTabItemTemplate.h"

#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/FlickTabViewItemModel.h"
#include "ui/Palette.h"

std::shared_ptr<ui::TableViewCell> FlickTabItemTemplate::createItemWithCellSize(ui::Size cellSize) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, cellIdentifiers());
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, cellSize.width, cellSize.height));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(16));
    label->setTag(kTitleLabelTag);
    cell->contentView()->addSubview(label);
    return cell;
}

void FlickTabItemTemplate::initItemWithDataCellSize(const std::shared_ptr<ui::TableViewCell>& cell,
                                                    const ns::Value& data, ui::Size /*cellSize*/) {
    auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kTitleLabelTag));
    auto model = data.as<FlickTabViewItemModel>();
    // A cell without the label, or data of another type, is left as it was.
    if (!label || !model) {
        return;
    }
    label->setTextColor(model->isCurrentItem() ? currentItemForeground_ : palette::darkText());
    // An empty std::function would throw when called, so without one the title is blank.
    label->setText(getTitleFunction_ ? getTitleFunction_(model->data()) : std::string());
}
