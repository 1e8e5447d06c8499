#pragma once

// The item template of an NQFlickTabView's tabs: a cell with one centred label (tag 1) showing the title the
// owner's function gives for the tab's item, in the indicator colour for the selected tab, else dark text.
// Data items are FlickTabViewItemModel objects. Thread: main thread only.

#include "platform/uikit/Color.h"
#include "ui/NQItemTemplateBase.h"

#include <functional>
#include <string>

class FlickTabItemTemplate : public NQItemTemplateBase {
public:
    using TitleFunction = std::function<std::string(const ns::Value& item)>;
    static constexpr int kTitleLabelTag = 1;

    FlickTabItemTemplate() = default;
    FlickTabItemTemplate(TitleFunction getTitleFunction, ui::Color currentItemForeground)
        : getTitleFunction_(std::move(getTitleFunction)), currentItemForeground_(currentItemForeground) {}

    std::shared_ptr<ui::TableViewCell> createItemWithCellSize(ui::Size cellSize) override;
    void initItemWithDataCellSize(const std::shared_ptr<ui::TableViewCell>& cell, const ns::Value& data,
                                  ui::Size cellSize) override;

private:
    TitleFunction getTitleFunction_;
    ui::Color currentItemForeground_;
};
