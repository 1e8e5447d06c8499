#pragma once

// The template of one grid row: a cell holding a horizontal NQListView (tag 1) inside the row margin, fed with
// the row's items through a fresh static source and an inner adapter that reports taps to the outer adapter.
// The cell template is shared by every row's inner adapter.
// Thread: main thread only.

#include "ui/NQItemTemplateBase.h"

class NQGridViewRowTemplate : public NQItemTemplateBase {
public:
    static constexpr int kInnerListTag = 1;

    NQGridViewRowTemplate() = default;
    NQGridViewRowTemplate(std::shared_ptr<NQItemTemplateBase> cellTemplate, ui::Size cellSize,
                          std::string cellIdentifiers);

    const std::shared_ptr<NQItemTemplateBase>& cellTemplate() const { return cellTemplate_; }
    ui::Size cellSize() const { return cellSize_; }
    layout_margin rowMargin() const { return rowMargin_; }
    void setRowMargin(layout_margin margin) { rowMargin_ = margin; }

    std::shared_ptr<ui::TableViewCell> createItemWithCellSize(ui::Size cellSize) override;
    void initItemWithDataCellSize(const std::shared_ptr<ui::TableViewCell>& cell, const ns::Value& data,
                                  ui::Size cellSize) override;

private:
    std::shared_ptr<NQItemTemplateBase> cellTemplate_;
    ui::Size cellSize_;
    layout_margin rowMargin_;
};
