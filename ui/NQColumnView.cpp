/*
 * Lays columns side by side and keeps as subviews just those that overlap the visible stretch. A
 * reload refreshes the count, the content width and the left edges; the next layout pass turns the
 * scroll offset into a first and last index, parks what fell outside and asks the data source for
 * what is absent. The count and the list of edges are refreshed separately, so loops that use both
 * stop at the shorter. A touch-down is matched against the same edges and reported to the
 * delegate.
 */
#include "ui/NQColumnView.h"

#include "Utility/ViewAdditions/SubView.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/Touch.h"

#include <algorithm>

NQColumnView::NQColumnView(const ui::Rect& frame) : ui::ScrollView(frame) {
    setShowsVerticalScrollIndicator(false);
    setShowsHorizontalScrollIndicator(true);
}

NQColumnView::~NQColumnView() {
    onScreenViewDic_.clear();
    offScreenViewDic_.clear();
}

unsigned NQColumnView::askCount() {
    const auto dataSource = viewDataSource();
    return dataSource ? dataSource->numberOfColumnsInColumnView(this) : 0;
}

float NQColumnView::widthOf(unsigned index) {
    const auto delegate = viewDelegate();
    return delegate ? delegate->columnViewWidthForColumnAtIndex(this, index) : 0;
}

// The content size and the edges are worked out together so that they agree on the count and
// widths. Parked columns are dropped as well, so the data source cannot dequeue one made before
// the reload.
void NQColumnView::reloadData() {
    numberOfColumns_ = askCount();
    setContentSize({contentSizeWidth(), bounds().size.height});
    onScreenViewDic_.clear();
    offScreenViewDic_.clear();
    removeSubViews(*this);
    calculateAllItemsOrigin();
    setNeedsLayout();
}

// Also refreshes numberOfColumns_. In a view 320 wide, widths of 100 and 120 give 321, while 200
// and 180 give 380.
float NQColumnView::contentSizeWidth() {
    numberOfColumns_ = askCount();
    float sum = 0;
    for (unsigned i = 0; i < numberOfColumns_; ++i) {
        sum += widthOf(i);
    }
    const auto width = static_cast<float>(bounds().size.width);
    return sum <= width ? width + 1 : sum;
}

void NQColumnView::calculateAllItemsOrigin() {
    originPointList_.clear();
    float x = 0;
    for (unsigned i = 0; i < numberOfColumns_; ++i) {
        originPointList_.push_back(x);
        x += widthOf(i);
    }
}

// The start is the last column whose left edge is at or before the visible left, the end the last
// one that begins before the visible right. With widths 100, 150 and 150 the edges are 0, 100 and
// 250; a view 120 wide at offset 150 shows 150 to 270, so start is 1 and end is 2. With no columns
// both indices keep their former values.
void NQColumnView::calculateItemIndexRange() {
    const double offset = contentOffset().x;
    // At a negative offset no edge would lie at or before the left, so it is raised to 0 and
    // column 0 still matches.
    const double left = std::max(offset, 0.0);
    const double right = std::min(offset + bounds().size.width, contentSize().width);
    const auto count = std::min<std::size_t>(numberOfColumns_, originPointList_.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (originPointList_[i] <= left) {
            startIndex_ = static_cast<unsigned>(i);
        }
        if (originPointList_[i] < right) {
            endIndex_ = static_cast<unsigned>(i);
        }
    }
}

// Needs an index below originPointList_.size(), as the edge is read unchecked.
void NQColumnView::show(unsigned index, const std::shared_ptr<ui::TableViewCell>& column) {
    onScreenViewDic_[index] = column;
    column->setFrame({originPointList_[index], 0, widthOf(index), bounds().size.height});
    addSubview(column);
}

void NQColumnView::addSubviewsOnScreen() {
    calculateItemIndexRange();
    // Parking comes before the data source is asked, so a column that has just left can be
    // dequeued for one entering in the same pass.
    for (auto it = onScreenViewDic_.begin(); it != onScreenViewDic_.end();) {
        if (it->first >= startIndex_ && it->first <= endIndex_) {
            ++it;
            continue;
        }
        auto column = it->second;
        auto& parked = offScreenViewDic_[column->reuseIdentifier()];
        if (std::find(parked.begin(), parked.end(), column) == parked.end()) {
            parked.push_back(column);
        }
        it = onScreenViewDic_.erase(it);
        column->removeFromSuperview();
    }
    // A count that shrank without a reload must not reach past the columns we know.
    const auto count = std::min<std::size_t>(numberOfColumns_, originPointList_.size());
    const auto dataSource = viewDataSource();
    if (!dataSource) {
        return;
    }
    for (unsigned i = startIndex_; i <= endIndex_ && i < count; ++i) {
        if (onScreenViewDic_.count(i)) {
            continue;
        }
        // A null answer leaves the index out of the map, so the next pass asks for it again while
        // it is in range.
        if (auto column = dataSource->columnViewViewForColumnAtIndex(this, i)) {
            show(i, column);
        }
    }
}

// Fills in the count, content size and edges for a view laid out before its first reloadData.
// Values already present are kept, and just the visible range is worked out in each pass.
void NQColumnView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    if (numberOfColumns_ == 0) {
        numberOfColumns_ = askCount();
    }
    if (contentSize().width == 0) {
        setContentSize({contentSizeWidth(), bounds().size.height});
    }
    if (originPointList_.empty() && numberOfColumns_ > 0) {
        calculateAllItemsOrigin();
    }
    addSubviewsOnScreen();
}

// The column parked last goes out first. It is then in neither map until show files it under its
// new index.
std::shared_ptr<ui::TableViewCell> NQColumnView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    const auto found = offScreenViewDic_.find(identifier);
    if (found == offScreenViewDic_.end() || found->second.empty()) {
        return nullptr;
    }
    auto column = found->second.back();
    found->second.pop_back();
    return column;
}

// The old column is cleared before the new one is coloured, so equal indices end up red.
void NQColumnView::columnViewSetColorIndex(unsigned oldIndex, unsigned newIndex) {
    if (const auto old = onScreenViewDic_.find(oldIndex); old != onScreenViewDic_.end()) {
        const auto column = old->second;
        column->contentView()->setBackgroundColor(ui::Color::clearColor());
        show(oldIndex, column);
    } else if (const auto parked = offScreenViewDic_.find(std::to_string(oldIndex));
               parked != offScreenViewDic_.end()) {
        // Parked columns are filed by reuse identifier; one that happens to be named by the index is cleared.
        for (const auto& column : parked->second) {
            column->contentView()->setBackgroundColor(ui::Color::clearColor());
        }
    }
    if (const auto shown = onScreenViewDic_.find(newIndex); shown != onScreenViewDic_.end()) {
        const auto column = shown->second;
        column->contentView()->setBackgroundColor(ui::Color::redColor());
        show(newIndex, column);
    }
}

void NQColumnView::scrollViewDidScroll(ui::ScrollView* scrollView) {
    if (scrollView && scrollView != this) {
        setContentOffset(scrollView->contentOffset());
    }
}

// Both edges are excluded: with columns from 0 to 100 and 100 to 250, x = 100 reports neither.
bool NQColumnView::touchesShouldBegin(const ui::TouchSet& touches, const ui::Event* event, ui::View* contentView) {
    if (event && event->type() == ui::EventType::Touches) {
        const double x = ui::locationOfTouch(touches.anyObject(), this).x;
        for (unsigned i = 0; i < askCount() && i < originPointList_.size(); ++i) {
            const double origin = originPointList_[i];
            if (origin < x && x < origin + widthOf(i)) {
                if (const auto delegate = viewDelegate()) {
                    delegate->columnViewDidSelectColumnAtIndex(this, i);
                }
                break;
            }
        }
    }
    return ui::ScrollView::touchesShouldBegin(touches, event, contentView);
}

void NQColumnView::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    const auto keep = weak_from_this().lock(); // the delegate may let the view go while it is told
    const auto touch = touches.anyObject();
    const auto touched = touch ? touch->view() : nullptr;
    // The answer is dropped: the call is made for its report to the delegate, and the base class
    // gets the touch either way.
    touchesShouldBegin(touches, event, touched.get());
    ui::ScrollView::touchesBegan(touches, event);
}
