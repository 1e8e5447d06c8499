/*
 * Builds a row's tiles through the delegate and later shows as many as the row needs. makeSlots
 * has to run before fill, because fill finds the tiles by the tags makeSlots gave them.
 */
#include "Player/code/Search/NQSearchVideoTableCell.h"

NQSearchVideoTableCell::NQSearchVideoTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier, int cellType)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), cellType_(cellType) {}

void NQSearchVideoTableCell::makeSlots(int row) {
    auto owner = delegate();
    if (!owner) {
        return;
    }
    const double width = owner->searchVideoTableCellElemWidth();
    const double height = owner->searchVideoTableCellElemHeight();
    for (int i = 0; i < kSlots; ++i) {
        // Slots sit side by side from x 8: at a width of 200 they start at 8, 208, 408, 608 and
        // 808.
        auto view = owner->searchVideoTableCellElemViewIndexFrame(row, i, {width * i + 8, 0, width, height});
        if (!view) {
            continue;
        }
        view->setTag(kElemTagBase + i);
        view->setHidden(true);
        addSubview(view);
    }
}

void NQSearchVideoTableCell::fill(int row) {
    auto owner = delegate();
    // Without a delegate the count is 0, so the slots are hidden and owner is not dereferenced
    // below.
    const int count = owner ? owner->searchVideoTableCellElemCount(row) : 0;
    for (int i = 0; i < kSlots; ++i) {
        auto view = viewWithTag(kElemTagBase + i);
        if (!view) {
            continue;
        }
        view->setHidden(i >= count);
        if (i < count) {
            owner->updateSearchVideoTableCellElemDataContentViewRowIndex(this, view.get(), row, i);
        }
    }
}

void NQSearchVideoTableCell::searchVideoViewClicked(NQSearchVideoView* view) {
    if (auto owner = delegate(); owner && view) {
        owner->cellClickedIndex(this, view->tag());
    }
}
