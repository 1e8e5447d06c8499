#pragma once

// NQPlayBillCell: a table cell holding one poster tile (NQSimpleView) and a hidden close button, turned a
// quarter turn so that a table turned the other way shows a row of posters (follow lists, a person's works).
// Owners dequeue it by their own identifier, fill the tile, and show and wire the close button in edit mode.
// Thread: main thread only; no callbacks of its own.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class NQSimpleView;
class NQUIButton;

class NQPlayBillCell : public ui::TableViewCell {
public:
    NQPlayBillCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, bool flagBigSize);

    std::string className() const override { return "NQPlayBillCell"; }

    const std::shared_ptr<NQUIButton>& editButton() const { return editButton_; }
    void setEditButton(std::shared_ptr<NQUIButton> button) { editButton_ = std::move(button); }
    const std::shared_ptr<NQSimpleView>& simpleView() const { return simpleView_; }
    void setSimpleView(std::shared_ptr<NQSimpleView> view) { simpleView_ = std::move(view); }

private:
    std::shared_ptr<NQUIButton> editButton_;
    std::shared_ptr<NQSimpleView> simpleView_;
};
