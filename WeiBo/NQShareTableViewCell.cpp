/*
 * Dims a table row while it is touched: the start of a touch lays a cover over the cell, and its
 * end or cancellation takes the cover off before the base cell handles the event.
 */
#include "WeiBo/NQShareTableViewCell.h"

NQShareTableViewCell::NQShareTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void NQShareTableViewCell::removeCoverView() {
    // One lookup yields one view, so the loop runs until no view with the tag is left.
    while (auto cover = viewWithTag(kCoverTag)) {
        cover->removeFromSuperview();
    }
}

void NQShareTableViewCell::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    if (needClickCoverEffect_) {
        // A second finger landing during a touch would otherwise stack a darker cover.
        removeCoverView();
        auto cover = std::make_shared<ui::View>(ui::Rect(0, 0, frame().width(), frame().height()));
        cover->setBackgroundColor(ui::Color::blackColor());
        cover->setAlpha(0.5);
        cover->setTag(kCoverTag);
        cover->setUserInteractionEnabled(false);
        addSubview(cover);
    }
    ui::TableViewCell::touchesBegan(touches, event);
}

void NQShareTableViewCell::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    // Runs whatever the flag says, so switching the effect off during a touch leaves no cover
    // behind.
    removeCoverView();
    ui::TableViewCell::touchesEnded(touches, event);
}

void NQShareTableViewCell::touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) {
    removeCoverView();
    ui::TableViewCell::touchesCancelled(touches, event);
}
