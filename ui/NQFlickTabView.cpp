/*
 * Lays out a strip of tabs and keeps a bar under the one marked current. setData wraps each owner
 * item in a model, builds a new template and adapter around them, and places the views from the
 * item width and count. A tap comes back from the adapter through senderCmdDataArg, which moves
 * the bar and then passes the owner's item to the delegate. The selection lives only in the
 * models' current flags: scrollToIndex rewrites them and selectedIndex searches them.
 */
#include "ui/NQFlickTabView.h"

#include "Utility/Layout/LayoutTools.h"
#include "platform/foundation/Object.h"
#include "ui/FlickTabViewItemModel.h"

#include <cmath>

NQFlickTabView::NQFlickTabView(ui::Color indicatorColor, int itemWidth,
                               FlickTabItemTemplate::TitleFunction getTitleFunction)
    : getTitleFunction_(std::move(getTitleFunction)), itemWidth_(itemWidth), indicatorColor_(indicatorColor) {
    listView_ = std::make_shared<NQListView>(0);
    listView_->setScrollEnabled(false);
    backgroundView_ = std::make_shared<ui::View>();
    backgroundView_->setBackgroundColor(ui::Color::clearColor());
    viewIndicator_ = std::make_shared<ui::View>();
    viewIndicator_->setBackgroundColor(indicatorColor_);
    underLine_ = std::make_shared<ui::View>();
    underLine_->setBackgroundColor(indicatorColor_);
    // Later siblings are drawn on top, so the bar's container lies behind the tabs and the line in
    // front of them.
    backgroundView_->addSubview(viewIndicator_);
    addSubview(backgroundView_);
    addSubview(listView_);
    addSubview(underLine_);
}

void NQFlickTabView::setData(const ns::Value& items) {
    ns::Value::Items models;
    for (const auto& item : items) {
        models.push_back(ns::Value::object(std::make_shared<FlickTabViewItemModel>(item)));
    }
    // Counted before the next statement moves the models away.
    const auto n = float(models.size());
    dataSource_->setData(ns::Value::arrayOf(std::move(models)));

    const float w = float(itemWidth_);
    auto itemTemplate = std::make_shared<FlickTabItemTemplate>(getTitleFunction_, indicatorColor_);
    adapter_ = NQDataAdapter::makeWithStaticData(itemTemplate, dataSource_, ns::weakSelf<NQDataAdapterDelegate>(this),
                                                 ui::Size{w, kCellHeight}, kCellIdentifier);

    LayoutTools::viewWidthHeightHorizontalAlignmentVerticalAlignmentMargin(underLine_, float(frame().size.width), 1, 0,
                                                                           2, layout_margin{});
    LayoutTools::viewWidthHeightHorizontalAlignmentVerticalAlignmentMargin(
        listView_, w * n, float(kCellHeight), 1, 2, layout_margin_make(float(kListInset), 0, float(kListInset), 0));
    // Read after the list has been placed, because the bar's container copies its laid-out size.
    const ui::Size list = listView_->frame().size;
    LayoutTools::viewSuperViewSizeWidthHeightHorizontalAlignmentVerticalAlignmentMargin(
        backgroundView_, {list.width, kCellHeight}, float(list.width), float(list.height), 1, 2, layout_margin{});
    LayoutTools::viewWidthHeightHorizontalAlignmentVerticalAlignmentMargin(viewIndicator_, w, float(kBarHeight), 1, 2,
                                                                           layout_margin{});
    listView_->setAdapter(adapter_);
}

int NQFlickTabView::tabCount() const {
    return int(dataSource_->getData().size());
}

int NQFlickTabView::selectedIndex() const {
    const auto& items = dataSource_->getData();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (auto model = items[i].as<FlickTabViewItemModel>(); model && model->isCurrentItem()) {
            return int(i);
        }
    }
    return -1;
}

void NQFlickTabView::setSelectedIndex(int index) {
    // An empty strip is left alone; scrollToIndex checks the range for the rest.
    if (tabCount() > 0) {
        scrollToIndex(index, false);
    }
}

void NQFlickTabView::scrollToIndex(int index, bool animated) {
    // Leaving before the flags are touched keeps the previous selection.
    if (index < 0 || index >= tabCount()) {
        return;
    }
    if (animated) {
        ui::View::beginAnimations();
        ui::View::setAnimationDuration(kBarDuration);
    }
    // The container has no margin of its own, so the list's inset is added here. With tabs 80
    // wide, index 2 gives 2 * 80 + 10 = 170, the left edge of the third tab.
    const float left = std::trunc(float(index) * float(itemWidth_) + float(kListInset));
    LayoutTools::viewSuperViewSizeWidthHeightHorizontalAlignmentVerticalAlignmentMargin(
        viewIndicator_, {backgroundView_->frame().size.width, kCellHeight}, float(itemWidth_), float(kBarHeight), 1, 2,
        layout_margin_make(left, 0, 0, 0));
    // Only the bar's move falls inside the animation; the flags and the reload below take effect
    // at once.
    if (animated) {
        ui::View::commitAnimations();
    }
    const auto& items = dataSource_->getData();
    // Every model is visited so that the old mark is cleared as the new one is set; the reload
    // then refills the cells from the changed models.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (auto model = items[i].as<FlickTabViewItemModel>()) {
            model->setIsCurrentItem(int(i) == index);
        }
    }
    listView_->reloadData();
}

void NQFlickTabView::senderCmdDataArg(ui::View* /*sender*/, int cmd, const ns::Value& data, const ns::Value& arg) {
    auto model = data.as<FlickTabViewItemModel>();
    if (!model) {
        return;
    }
    const auto keep = weak_from_this().lock(); // the delegate may let go of this view
    scrollToIndex(arg.intValue(), true);
    if (auto dg = delegate_.lock()) {
        // The bar and flags are already updated, so a delegate that asks for selectedIndex here
        // gets the tapped tab. It receives the unwrapped item, with this view as sender.
        dg->senderCmdDataArg(this, cmd, model->data(), arg);
    }
}
