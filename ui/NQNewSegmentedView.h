#pragma once

// A row of equal-width badge buttons filled from a data source, one selected at a time; a tap on another
// button tells the delegate. Segment i is the button tagged 100 + i inside contentView, which always has the
// view's size. Data source and delegate are held weakly.
// Main thread only; calls the data source inside reloadData and the delegate inside touch dispatch.

#include "platform/uikit/View.h"

#include <memory>
#include <optional>
#include <string>

class NQButtonWithBadge;
class NQNewSegmentedViewDataSource;
class NQNewSegmentedViewDelegate;

class NQNewSegmentedView : public ui::View {
public:
    static constexpr int kSegmentTagBase = 100;

    NQNewSegmentedView();
    explicit NQNewSegmentedView(const ui::Rect& frame);

    std::string className() const override { return "NQNewSegmentedView"; }
    void setFrame(const ui::Rect& frame) override;

    std::shared_ptr<NQNewSegmentedViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<NQNewSegmentedViewDataSource> source) { dataSource_ = std::move(source); }
    std::shared_ptr<NQNewSegmentedViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQNewSegmentedViewDelegate> delegate) { delegate_ = std::move(delegate); }
    int selectedSegmentIndex() const { return selectedSegmentIndex_; }
    // Stores an index of an existing button (others are refused); the buttons' looks do not change.
    void setSelectedSegmentIndex(int index);
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }

    // Rebuilds the buttons from the data source and selects the first.
    void reloadData();
    void buttonClicked(NQButtonWithBadge* button);
    // No button at the index: nothing happens.
    void setBadgeValueAtIndex(const std::optional<std::string>& value, int index);

private:
    std::weak_ptr<NQNewSegmentedViewDataSource> dataSource_;
    std::weak_ptr<NQNewSegmentedViewDelegate> delegate_;
    int selectedSegmentIndex_ = 0;
    std::shared_ptr<ui::View> contentView_;
};
