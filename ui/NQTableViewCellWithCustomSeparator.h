#pragma once

// NQTableViewCellWithCustomSeparator: a form-table cell with its own one-point separator line along the bottom
// of the cell's initial frame, above the content view. Pages move or hide the line as their rows need; it does
// not follow later size changes.
// Thread: main thread only; no callbacks.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class NQTableViewCellWithCustomSeparator : public ui::TableViewCell {
public:
    explicit NQTableViewCellWithCustomSeparator(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                std::string reuseIdentifier = {});

    std::string className() const override { return "NQTableViewCellWithCustomSeparator"; }

    const std::shared_ptr<ui::View>& viewSeparator() const { return viewSeparator_; }
    void setViewSeparator(std::shared_ptr<ui::View> view) { viewSeparator_ = std::move(view); }

private:
    std::shared_ptr<ui::View> viewSeparator_;
};
