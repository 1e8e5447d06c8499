/*
 * Keeps a separate outline view in step with the table by overriding the setters that move, fade
 * or hide it. Each override updates the table first and then repeats the change on the outline,
 * skipping that when there is none. Changes of superview take two steps, one before and one after
 * the table moves.
 */
#include "ui/NQTableViewWithShadow.h"

#include "ui/NQViewWithShadow.h"

namespace {

// Works on its own copy: (10, 20, 300, 88) moved by 1 gives (10, 21, 300, 88).
ui::Rect movedDown(ui::Rect r, double dy) {
    r.origin.y += dy;
    return r;
}

} // namespace

NQTableViewWithShadow::NQTableViewWithShadow(const ui::Rect& frame, ui::TableViewStyle style)
    : ui::TableView(frame, style) {
    createShadow();
}

void NQTableViewWithShadow::createShadow() {
    if (!viewShadow_) {
        viewShadow_ = NQViewWithShadow::makeShadowView(movedDown(frame(), 1));
    }
    NQViewWithShadow::placeShadowBelow(viewShadow_, *this);
}

void NQTableViewWithShadow::willMoveToSuperview(ui::View* newSuperview) {
    NQViewWithShadow::moveShadow(viewShadow_, newSuperview);
    ui::TableView::willMoveToSuperview(newSuperview);
}

void NQTableViewWithShadow::didMoveToSuperview() {
    ui::TableView::didMoveToSuperview();
    // Sibling order can be set only once the table is in its new superview, so this waits for the
    // did-move call.
    NQViewWithShadow::placeShadowBelow(viewShadow_, *this);
}

void NQTableViewWithShadow::setFrame(const ui::Rect& frame) {
    ui::TableView::setFrame(frame);
    if (viewShadow_) {
        viewShadow_->setFrame(movedDown(frame, 1));
    }
}

void NQTableViewWithShadow::setBounds(const ui::Rect& bounds) {
    ui::TableView::setBounds(bounds);
    if (viewShadow_) {
        viewShadow_->setBounds(movedDown(bounds, 1));
    }
}

void NQTableViewWithShadow::setCenter(const ui::Point& center) {
    ui::TableView::setCenter(center);
    if (viewShadow_) {
        viewShadow_->setCenter(ui::Point{center.x, center.y + 0.5});
    }
}

void NQTableViewWithShadow::setAlpha(double alpha) {
    ui::TableView::setAlpha(alpha);
    if (viewShadow_) {
        viewShadow_->setAlpha(alpha);
    }
}

void NQTableViewWithShadow::setHidden(bool hidden) {
    ui::TableView::setHidden(hidden);
    if (viewShadow_) {
        viewShadow_->setHidden(hidden);
    }
}
