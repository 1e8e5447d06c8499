/*
 * Builds a row of equal buttons from the data source and moves the selection between them on taps.
 * reloadData creates and tags the buttons; afterwards buttonClicked finds a button by its position
 * among contentView's children, and setBadgeValueAtIndex finds it by tag. Both agree only while
 * contentView holds nothing but these buttons, in order.
 */
#include "ui/NQNewSegmentedView.h"

#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Control.h"
#include "ui/NQButtonWithBadge.h"
#include "ui/NQNewSegmentedViewDataSource.h"
#include "ui/NQNewSegmentedViewDelegate.h"

NQNewSegmentedView::NQNewSegmentedView() : NQNewSegmentedView(ui::Rect()) {}

NQNewSegmentedView::NQNewSegmentedView(const ui::Rect& frame) : ui::View(frame) {
    contentView_ = std::make_shared<ui::View>(ui::Rect(0, 0, frame.size.width, frame.size.height));
    addSubview(contentView_);
}

// Only the container follows the new size here; button frames are worked out in reloadData.
void NQNewSegmentedView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    if (contentView_) {
        contentView_->setFrame(ui::Rect(0, 0, frame.size.width, frame.size.height));
    }
}

// buttonClicked compares with the index stored here, so a later tap on that segment counts as no
// change.
void NQNewSegmentedView::setSelectedSegmentIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= contentView_->subviews().size()) {
        return;
    }
    selectedSegmentIndex_ = index;
}

// The old buttons go first, so a missing source or a count below 1 leaves an empty row, with
// selectedSegmentIndex as it was.
void NQNewSegmentedView::reloadData() {
    removeSubViews(*contentView_);
    auto source = dataSource();
    if (!source) {
        return;
    }
    const int count = source->numberOfSegments(this);
    if (count < 1) {
        return;
    }
    // For example, a width of 320 with 4 segments gives buttons 80 wide at 0, 80, 160 and 240.
    const double w = contentView_->frame().size.width / count;
    const double h = contentView_->frame().size.height;
    for (int i = 0; i < count; ++i) {
        auto button = std::make_shared<NQButtonWithBadge>(ui::Rect(i * w, 0, w, h));
        // The view owns the button through contentView, so the button refers back weakly; a strong
        // reference would keep both alive forever.
        button->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { buttonClicked(static_cast<NQButtonWithBadge*>(sender)); },
            ui::ControlEventTouchUpInside);
        button->setDicNormalImg(source->newSegmentedViewImageNormalAtIndex(this, i));
        button->setDicSelectedImg(source->newSegmentedViewImageSelectedAtIndex(this, i));
        // The colour questions carry no segment index, only the state.
        if (auto color = source->newSegmentedViewTextColorforSelectState(this, false)) {
            button->setColorForNormalState(*color);
        }
        if (auto color = source->newSegmentedViewTextColorforSelectState(this, true)) {
            button->setColorForSelectedState(*color);
        }
        contentView_->addSubview(button);
        button->setTitleForState(source->newSegmentedViewTitleAtIndex(this, i), ui::ControlStateNormal);
        button->setBadgeValue(source->newSegmentedViewBadgeValueAtIndex(this, i));
        button->setTag(kSegmentTagBase + i);
    }
    // The first segment is selected without telling the delegate.
    selectedSegmentIndex_ = 0;
    for (const auto& view : contentView_->subviews()) {
        if (auto b = std::dynamic_pointer_cast<NQButtonWithBadge>(view)) {
            b->markUnselected();
        }
    }
    if (auto first = childWithTag<NQButtonWithBadge>(*contentView_, kSegmentTagBase)) {
        first->markSelected();
    }
}

void NQNewSegmentedView::buttonClicked(NQButtonWithBadge* button) {
    const auto& views = contentView_->subviews();
    int index = -1;
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (views[i].get() == button) {
            index = static_cast<int>(i);
            break;
        }
    }
    // Ends here for a button outside the row (-1) and for the segment already selected.
    if (index < 0 || index == selectedSegmentIndex_) {
        return;
    }
    for (const auto& view : views) {
        if (auto b = std::dynamic_pointer_cast<NQButtonWithBadge>(view)) {
            b->markUnselected();
        }
    }
    button->markSelected();
    const auto keep = weak_from_this().lock(); // the delegate may let the row go while it is told
    if (auto d = delegate()) {
        d->newSegmentedViewDidSelectedTabAtIndex(this, index);
    }
    // Written after the delegate returns, so it overrides any index the delegate stored during the
    // call. Going from 0 to 2, the delegate still reads 0.
    selectedSegmentIndex_ = index;
}

void NQNewSegmentedView::setBadgeValueAtIndex(const std::optional<std::string>& value, int index) {
    if (auto button = childWithTag<NQButtonWithBadge>(*contentView_, kSegmentTagBase + index)) {
        button->setBadgeValue(value);
    }
}
