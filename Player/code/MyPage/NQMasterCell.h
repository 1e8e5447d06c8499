#pragma once

// NQMasterCell: one row of the my page's item list: the row's icon (itemView, set by the list) over a
// highlight view that is only shown and hidden. Clear, without a selection look.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

class NQMasterCell : public ui::TableViewCell {
public:
    NQMasterCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "NQMasterCell"; }

    const std::shared_ptr<ui::ImageView>& highlightView() const { return highlightView_; }
    const std::shared_ptr<ui::ImageView>& itemView() const { return itemView_; }

    void setSelected(bool selected, bool animated = false) override;

private:
    std::shared_ptr<ui::ImageView> highlightView_;
    std::shared_ptr<ui::ImageView> itemView_;
};
