#pragma once

// A horizontally scrolling strip of columns of varying width, a sideways table: the data source gives the count
// and the view of each column (table cells, for their reuse identifier and content view), the delegate each
// column's width and hears which column a finger went down on. Only the columns in sight are subviews; those
// scrolled out are parked by reuse identifier and handed out again by dequeueReusableCellWithIdentifier. As a
// scroll view delegate it follows another scroll view's offset.
//
// Owns the shown and parked columns; holds its delegate and data source weakly. Main thread only; data source
// and delegate are asked inside reloadData, the layout pass (after every scroll) and the touch dispatch.

#include "platform/foundation/Value.h"
#include "platform/uikit/ScrollView.h"
#include "ui/NQColumnViewDataSource.h"
#include "ui/NQColumnViewDelegate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class TableViewCell;
}

class NQColumnView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    using ColumnMap = std::map<unsigned, std::shared_ptr<ui::TableViewCell>>;
    using ParkedMap = std::map<std::string, std::vector<std::shared_ptr<ui::TableViewCell>>>;

    explicit NQColumnView(const ui::Rect& frame);
    ~NQColumnView() override;

    std::string className() const override { return "NQColumnView"; }

    std::shared_ptr<NQColumnViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<NQColumnViewDelegate> delegate) { viewDelegate_ = std::move(delegate); }
    std::shared_ptr<NQColumnViewDataSource> viewDataSource() const { return viewDataSource_.lock(); }
    void setViewDataSource(std::weak_ptr<NQColumnViewDataSource> dataSource) {
        viewDataSource_ = std::move(dataSource);
    }
    // The owner's data, kept here for it; the view does not use it.
    const ns::Value& itemDataList() const { return itemDataList_; }
    void setItemDataList(ns::Value list) { itemDataList_ = std::move(list); }

    unsigned numberOfColumns() const { return numberOfColumns_; }
    unsigned startIndex() const { return startIndex_; }
    unsigned endIndex() const { return endIndex_; }
    // The x of each column's left edge.
    const std::vector<float>& originPointList() const { return originPointList_; }

    // Asks the count again, sizes the content, drops every column and lays out at the next pass.
    void reloadData();
    // The sum of the widths, or the view's width + 1 when they fit (so the strip always bounces).
    float contentSizeWidth();
    void calculateAllItemsOrigin();
    // The first and last column in sight at the current offset.
    void calculateItemIndexRange();
    // Parks the columns out of sight and adds those come into sight.
    void addSubviewsOnScreen();
    // Any parked column of the identifier, taken out of the park; null when none.
    std::shared_ptr<ui::TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Marks a column: the old one's content view clear, the new one's red (each only when shown).
    void columnViewSetColorIndex(unsigned oldIndex, unsigned newIndex);

    const ColumnMap& getOnScreenDic() const { return onScreenViewDic_; }
    const ParkedMap& getOffScreenDic() const { return offScreenViewDic_; }

    void layoutSubviews() override;
    // Another scroll view moved: take over its offset.
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    // Reports the column under a touch-down to the delegate; the answer is the scroll view's.
    bool touchesShouldBegin(const ui::TouchSet& touches, const ui::Event* event, ui::View* contentView) override;
    // Our scroll view does not ask touchesShouldBegin itself: touch-downs reaching this view (directly or passed
    // up from a column) go through it here.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    unsigned askCount();
    float widthOf(unsigned index);
    void show(unsigned index, const std::shared_ptr<ui::TableViewCell>& column);

    ColumnMap onScreenViewDic_;
    ParkedMap offScreenViewDic_;
    unsigned numberOfColumns_ = 0;
    unsigned startIndex_ = 0;
    unsigned endIndex_ = 0;
    ns::Value itemDataList_;
    std::weak_ptr<NQColumnViewDelegate> viewDelegate_;
    std::weak_ptr<NQColumnViewDataSource> viewDataSource_;
    std::vector<float> originPointList_;
};
