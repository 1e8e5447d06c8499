#pragma once

// NQFlickTabView: a strip of equally wide text tabs with a bar in the indicator colour under the selected tab
// and a one-point line along the bottom. The tabs are the cells of a horizontal NQListView (not scrollable,
// inset 10 points) fed by a static source of FlickTabViewItemModel objects; the owner hands over its items and
// a function giving each item's title. A tap moves the bar in 0.2 s and is reported with the owner's item.
//
// Ownership: list, bar, its container, the line, the source and the adapter are owned; the delegate is held
// weakly. The adapter holds this view weakly.
// Thread: main thread only. The delegate hears taps inside touch dispatch.

#include "platform/uikit/View.h"
#include "ui/FlickTabItemTemplate.h"
#include "ui/NQDataAdapter.h"
#include "ui/NQDataAdapterDelegate.h"
#include "ui/NQListView.h"
#include "ui/NQStaticDataSource.h"

#include <memory>

class NQFlickTabView : public ui::View, public NQDataAdapterDelegate {
public:
    static constexpr double kCellHeight = 40;
    static constexpr double kBarHeight = 5;
    static constexpr double kListInset = 10;
    static constexpr double kBarDuration = 0.2;
    static constexpr const char* kCellIdentifier = "click_item";

    NQFlickTabView(ui::Color indicatorColor, int itemWidth, FlickTabItemTemplate::TitleFunction getTitleFunction);

    std::string className() const override { return "NQFlickTabView"; }

    // An array of the owner's items; every call starts over with no tab selected.
    void setData(const ns::Value& items);
    void setAdapterDelegate(std::weak_ptr<NQDataAdapterDelegate> delegate) { delegate_ = std::move(delegate); }
    // Without animation; an index outside the tabs changes nothing.
    void setSelectedIndex(int index);
    void scrollToIndex(int index, bool animated);
    // The tab count, and the selected tab (-1 before any selection).
    int tabCount() const;
    int selectedIndex() const;

    const std::shared_ptr<NQListView>& listView() const { return listView_; }
    const std::shared_ptr<ui::View>& viewIndicator() const { return viewIndicator_; }
    const std::shared_ptr<ui::View>& backgroundIndicatorView() const { return backgroundView_; }
    const std::shared_ptr<ui::View>& underLine() const { return underLine_; }

    // The adapter's tap report: data is the tab model, arg the tab index.
    void senderCmdDataArg(ui::View* sender, int cmd, const ns::Value& data, const ns::Value& arg) override;

private:
    std::shared_ptr<NQListView> listView_;
    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<ui::View> viewIndicator_;
    std::shared_ptr<ui::View> underLine_;
    FlickTabItemTemplate::TitleFunction getTitleFunction_;
    std::shared_ptr<NQStaticDataSource> dataSource_ = std::make_shared<NQStaticDataSource>();
    std::shared_ptr<NQDataAdapter> adapter_;
    std::weak_ptr<NQDataAdapterDelegate> delegate_;
    int itemWidth_ = 0;
    ui::Color indicatorColor_;
};
