#pragma once
// NQChannelTypeView: the unfoldable filter panel of the filtered list: one tab strip per shown filter row (a row
// with values), from the second row on; the first row, the sort row, is shown by the list's own title-bar strip,
// whose data source is this panel too. Every strip but the sort row's starts with a "全部" tab (no filter).
// Strip of row i: view tag 300 + i, tag value 2000 + i; the line under it tag 4000 + i.
//
// Ownership: the delegate is held weakly; the strips hold this panel weakly. Thread: main thread only.
#include "Player/code/Catalogue/NQChannelFilterModel.h"
#include "Player/code/Catalogue/NQChannelTypeDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"
#include "ui/FlickTabViewDataSource.h"
#include "ui/FlickTabViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class NQChannelTypeView : public ui::View, public FlickTabViewDataSource, public FlickTabViewDelegate {
public:
    static constexpr int kStripTagBase = 300;
    static constexpr int kTagValueBase = 2000;
    static constexpr int kLineTagBase = 4000;
    static constexpr double kRowHeight = 44;
    static constexpr const char* kAllTitle = "全部";

    explicit NQChannelTypeView(const ui::Rect& frame);
    ~NQChannelTypeView() override;
    std::string className() const override { return "NQChannelTypeView"; }

    const NQFilterModel::Rows& filterArray() const { return filterArray_; }
    void setFilterArray(NQFilterModel::Rows rows) { filterArray_ = std::move(rows); }
    std::shared_ptr<NQChannelTypeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQChannelTypeDelegate> delegate) { delegate_ = std::move(delegate); }
    // This panel as a strip's data source (the list's sort strip uses it too).
    std::shared_ptr<FlickTabViewDataSource> stripDataSource() {
        return ns::weakSelf<FlickTabViewDataSource>(this).lock();
    }

    // Builds the strips of shown rows that have none yet (from the second row on).
    void awakeFromNib();
    // Shown rows that are not the sort row.
    int getLineCount() const;
    // Every strip goes back to its first tab (the delegate is not told).
    void resetAll();
    // Every strip whose row holds one of the ids selects that value's tab.
    void refreshWithFilterkey(const std::vector<std::string>& ids);
    // The tab of the first value of row `section` with that id; -1 when none.
    int getIndexByKeyValueIDSection(const std::string& id, int section) const;

    // --- Strips ---
    int numberOfTabsInScrollTabView(FlickTabView* view) override;
    std::string scrollTabViewTitleForTabAtIndex(FlickTabView* view, int index) override;
    std::string scrollTabViewImageNormalForTabAtIndex(FlickTabView*, int) override { return ""; }
    std::string scrollTabViewImageSelectedForTabAtIndex(FlickTabView*, int) override { return ""; }
    bool isNeedRightLine(FlickTabView* view) override;
    void scrollTabViewDidSelectedTabAtIndex(FlickTabView* view, int index) override;

private:
    std::shared_ptr<NQFilterKeyModel> rowOf(const FlickTabView* view) const;
    std::shared_ptr<NQFilterKeyModel> row(int index) const;

    NQFilterModel::Rows filterArray_;
    std::weak_ptr<NQChannelTypeDelegate> delegate_;
};
