/*
 * Builds a grid row as a cell with a nested horizontal list. The list is created and laid out once
 * per cell; each fill finds it again by its tag and gives it a new source and adapter, so a reused
 * row keeps its views but not its old items.
 */
#include "ui/NQGridViewRowTemplate.h"

#include "Utility/Layout/UIViewExt.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/NQDataAdapter.h"
#include "ui/NQListView.h"

NQGridViewRowTemplate::NQGridViewRowTemplate(std::shared_ptr<NQItemTemplateBase> cellTemplate, ui::Size cellSize,
                                             std::string cellIdentifiers)
    : cellTemplate_(std::move(cellTemplate)), cellSize_(cellSize) {
    // One identifier serves the outer row cells and, through the inner adapter, the item cells.
    setCellIdentifiers(std::move(cellIdentifiers));
}

std::shared_ptr<ui::TableViewCell> NQGridViewRowTemplate::createItemWithCellSize(ui::Size cellSize) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, cellIdentifiers());
    auto list = std::make_shared<NQListView>(0);
    list->setTag(kInnerListTag);
    cell->contentView()->addSubview(list);
    const layout_property fill =
        layout_property_make(-1, -1, 0, 0, rowMargin_.left, rowMargin_.top, rowMargin_.right, rowMargin_.bottom);
    LayoutTools::viewSuperViewSizeLayoutProperty(list, cellSize, &fill);
    return cell;
}

void NQGridViewRowTemplate::initItemWithDataCellSize(const std::shared_ptr<ui::TableViewCell>& cell,
                                                     const ns::Value& data, ui::Size /*cellSize*/) {
    auto list = std::dynamic_pointer_cast<NQListView>(findChildWithTag(*cell->contentView(), kInnerListTag));
    // A cell without the tagged list is left unfilled.
    if (!list) {
        return;
    }
    auto source = std::make_shared<NQStaticDataSource>();
    source->setData(data);
    // Uses the stored item size; the size passed in is that of the whole row.
    auto adapter =
        NQDataAdapter::makeWithStaticData(cellTemplate_, source, adapterDelegate(), cellSize_, cellIdentifiers());
    list->setScrollEnabled(false);
    list->setAdapter(std::move(adapter));
}
