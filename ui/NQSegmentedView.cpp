/*
 * Builds a row of titled buttons, styles them and reports the chosen one. Inserting a segment adds
 * its button and lays the row out again. A touch or setSelectedSegmentIndex leads to
 * selectedSegmentChanged, which resets the segments' look, marks the chosen one, stores its index
 * and tells the delegate. The segment type steers all these steps, so set it before inserting
 * segments.
 */
#include "ui/NQSegmentedView.h"

#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/NQSegmentedViewDelegate.h"

namespace {

const ui::Color kType12NormalTitle(0.624, 0.631, 0.627);

// An empty name gives a null picture, so a button set with it loses its background.
std::shared_ptr<ui::Image> named(const std::string& name) {
    return name.empty() ? nullptr : ui::Image::imageNamed(name);
}

} // namespace

NQSegmentedView::NQSegmentedView() = default;

NQSegmentedView::NQSegmentedView(const ui::Rect& frame) : ui::Control(frame) {}

NQSegmentedView::~NQSegmentedView() = default;

void NQSegmentedView::insertSegmentWithTitleAtIndex(const std::string& title, int index) {
    // An index equal to the count appends. A refused index or type adds nothing, though the layout
    // below still runs.
    if (segmentType_ >= 1 && segmentType_ <= 3 && index >= 0 && index <= count()) {
        auto button = std::make_shared<ui::Button>(ui::Rect());
        // selectedSegmentChanged turns the tag back into the index: 1002 is segment 2.
        button->setTag(kSegmentTagBase + index);
        button->setTitleForState(title, ui::ControlStateNormal);
        if (segmentType_ == 1) {
            button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
            button->titleLabel()->setFont(ui::Font::systemFont(18));
        } else {
            button->setTitleColorForState(ui::Color::colorWithWhiteAlpha(0.533, 1), ui::ControlStateNormal);
            std::optional<double> size;
            if (auto d = delegate()) {
                // Asked once, at insertion; with no delegate or no answer the size is 18. In look
                // 2 it lasts only until the first selection, which sets 16 or 18.
                size = d->segmentFont();
            }
            button->titleLabel()->setFont(ui::Font::systemFont(size.value_or(18)));
        }
        // The control owns the button, so a handler that owned the control would form a cycle.
        // This one captures only the raw pointer.
        button->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { selectedSegmentChanged(static_cast<ui::Button*>(sender)); },
            ui::ControlEventTouchDown);
        segments_.insert(segments_.begin() + index, button);
        addSubview(button);
        if (segmentType_ == 1) {
            auto divider = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kDividerImageName));
            divider->setTag(kDividerTagBase + index);
            addSubview(divider);
        }
    }
    // Equal widths depend on the count: in a control 300 wide, a third segment narrows the others
    // from 150 to 100.
    reDrawSegment();
}

void NQSegmentedView::changeSegmentWithTitleAtIndex(const std::string& title, int index) {
    if (index >= 0 && index < count()) {
        segments_[index]->setTitleForState(title, ui::ControlStateNormal);
    }
}

void NQSegmentedView::removeAllSegmentIndex() {
    segments_.clear();
    removeSubViews(*this);
    // removeSubViews has taken this view off the control, so the field is emptied too and the next
    // look 3 selection makes a new one. The stored selection indices keep their values.
    backgroundImageView_.reset();
}

void NQSegmentedView::setDividerHidden(int index, bool hidden) {
    // A divider that does not exist is ignored, so callers may pass -1 for the left side of the
    // first segment.
    if (auto divider = childWithTag(*this, kDividerTagBase + index)) {
        divider->setHidden(hidden);
    }
}

void NQSegmentedView::reDrawSegment() {
    const int n = count();
    // Also keeps the width below from being divided by zero.
    if (n == 0) {
        return;
    }
    const double w = frame().size.width;
    const double h = frame().size.height;
    const double segmentWidth = w / n;
    double x = 15;
    for (int i = 0; i < n; ++i) {
        const auto& segment = segments_[i];
        switch (segmentType_) {
        case 1:
            segment->setFrame(ui::Rect(i * segmentWidth, 0, segmentWidth, h));
            if (auto divider = childWithTag(*this, kDividerTagBase + i)) {
                // The divider takes the last point of its segment: with three segments in 300, the
                // first two stand at x 99 and 199.
                divider->setFrame(ui::Rect((i + 1) * segmentWidth - 1, 1, 1, 43));
                divider->setHidden(i == n - 1);
            }
            break;
        case 2: {
            // Measured at 16, the unselected size. A title 50 wide gets a button of 60, so the
            // next one starts at 75. The spare fifth leaves room for the selected title at 18,
            // about 1.125 times as wide.
            const double titleWidth =
                ui::TextMeasurer::shared()
                    ->sizeOfLine(segment->titleForState(ui::ControlStateNormal).value_or(""), ui::Font::systemFont(16))
                    .width;
            segment->setFrame(ui::Rect(x, 0, 1.2 * titleWidth, h));
            x += 1.2 * titleWidth;
            break;
        }
        case 3:
            // The gap lies to the left of each button. With three segments in 300 and an xGap of
            // 10, they are 90 wide at x 10, 110 and 210, and the last one ends at the right edge.
            segment->setFrame(ui::Rect(xGap_ + i * segmentWidth, yGap_, segmentWidth - xGap_, h - 2 * yGap_));
            break;
        default:
            break;
        }
    }
}

void NQSegmentedView::selectedSegmentChanged(ui::Button* button) {
    if (button == nullptr) {
        return;
    }
    const int n = count();
    const int index = button->tag() - kSegmentTagBase;
    switch (segmentType_) {
    case 1:
        // The selection is drawn by changing the button's normal state, so all segments are reset
        // first; otherwise the previous choice would keep its look.
        for (int i = 0; i < n; ++i) {
            const auto& segment = segments_[i];
            segment->setBackgroundImageForState(named(segmentNormalBg_), ui::ControlStateNormal);
            segment->setBackgroundImageForState(named(segmentSelectedBg_), ui::ControlStateHighlighted);
            segment->setTitleColorForState(kType12NormalTitle, ui::ControlStateNormal);
            setDividerHidden(i, i == n - 1);
        }
        button->setBackgroundImageForState(named(segmentSelectedBg_), ui::ControlStateNormal);
        button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
        // Hides the dividers on both sides: choosing segment 1 of 4 hides 0 and 1 and leaves 2
        // showing.
        setDividerHidden(index - 1, true);
        setDividerHidden(index, true);
        break;
    case 2:
        for (const auto& segment : segments_) {
            segment->titleLabel()->setFont(ui::Font::systemFont(16));
            segment->setTitleColorForState(kType12NormalTitle, ui::ControlStateNormal);
        }
        button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
        button->titleLabel()->setFont(ui::Font::systemFont(18));
        break;
    case 3: {
        setBackgroundColor(ui::Color::clearColor());
        if (!segmentBg_.empty()) {
            if (!backgroundImageView_) {
                backgroundImageView_ = std::make_shared<ui::ImageView>(bounds());
                // Index 0 puts the picture behind the buttons. Later selections reuse the view and
                // only refresh its frame and image.
                insertSubviewAtIndex(backgroundImageView_, 0);
            }
            backgroundImageView_->setFrame(bounds());
            backgroundImageView_->setImage(ui::Image::imageNamed(segmentBg_));
        }
        for (const auto& segment : segments_) {
            segment->setBackgroundImageForState(nullptr, ui::ControlStateNormal);
            segment->setTitleColorForState(ui::Color::rgb255(148, 148, 148), ui::ControlStateNormal);
        }
        const std::string& first = segmentFirstSelectedBg_.empty() ? segmentSelectedBg_ : segmentFirstSelectedBg_;
        const std::string& last = segmentLastSelectedBg_.empty() ? segmentSelectedBg_ : segmentLastSelectedBg_;
        // A lone segment is both first and last, and the first position wins.
        const std::string& chosen = (n > 0 && segments_.front().get() == button)  ? first
                                    : (n > 0 && segments_.back().get() == button) ? last
                                                                                  : segmentSelectedBg_;
        button->setBackgroundImageForState(named(chosen), ui::ControlStateNormal);
        button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
        break;
    }
    default:
        break;
    }
    // Stored before the delegate is told, while lastSelectedSegment_ follows after. On a move from
    // 0 to 2 the delegate reads 2 as selected and 0 as last.
    selectedSegment_ = index;
    const auto keep = weak_from_this().lock(); // the delegate may let the control go while it is told
    auto d = delegate();
    if (d) {
        d->segmentValueChange(index);
        d->segmentValueChangedIndex(this, index);
    }
    lastSelectedSegment_ = index;
}

void NQSegmentedView::setSelectedSegmentIndex(int index) {
    // Only the range is tested: choosing the current segment again restyles the row and tells the
    // delegate once more.
    if (index < 0 || index >= count()) {
        return;
    }
    // The delegate may release the control during the call below, and a field is still written
    // after it.
    const auto keep = weak_from_this().lock();
    selectedSegment_ = index;
    selectedSegmentChanged(segments_[index].get());
    lastSelectedSegment_ = index;
}
