#pragma once

// What a tab scroll view asks its owner: the tab count, the tab row's height, one page view and one tab cell
// view per tab. Called on the main thread, inside handleLayout, reloadPageViewAtTab and the tab row's loading.

#include <memory>

namespace ui {
class View;
}

class NQTabScrollView;

class NQTabScrollViewDataSource {
public:
    virtual ~NQTabScrollViewDataSource() = default;
    virtual int numberOfTabInTabScrollView(NQTabScrollView* tabScrollView) = 0;
    virtual int heightForTabInTabScrollView(NQTabScrollView* tabScrollView) = 0;
    // Null: the tab has no page yet (reloadPageViewAtTab asks again later).
    virtual std::shared_ptr<ui::View> tabScrollViewPageViewForTabIndex(NQTabScrollView* tabScrollView, int index) = 0;
    // A fresh view each time; the view sizes it to the tab.
    virtual std::shared_ptr<ui::View> tabScrollViewTabCellForTabIndex(NQTabScrollView* tabScrollView, int index) = 0;
};
