#pragma once

// NQCategoryCell: one category button in a sideways category row. The cell turns itself a quarter turn back
// so the button stands upright in a table turned the other way. The button takes no touches: the row's
// selection goes to the table and on to the page, which sets the button's title, look and badge.
// Thread: main thread only; no callbacks.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class NQUIButton;

class NQCategoryCell : public ui::TableViewCell {
public:
    explicit NQCategoryCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});

    std::string className() const override { return "NQCategoryCell"; }

    const std::shared_ptr<NQUIButton>& contentButton() const { return contentButton_; }
    void setContentButton(std::shared_ptr<NQUIButton> button) { contentButton_ = std::move(button); }

private:
    std::shared_ptr<NQUIButton> contentButton_;
};
