#pragma once

// ui::NavigationItem: what a navigation bar shows for one controller: title or title view, left, right and
// back items.
// Thread: main thread only. Changing a field does not redraw a bar by itself: bars re-read their top item
// when they lay out (call setNeedsLayout on the bar).

#include <memory>
#include <string>

namespace ui {

class BarButtonItem;
class View;

class NavigationItem {
public:
    explicit NavigationItem(const std::string& title = {}) : title_(title) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view) { titleView_ = std::move(view); }
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); }
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides) { hidesBack_ = hides; }

private:
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<BarButtonItem> left_, right_, back_;
    bool hidesBack_ = false;
};

} // namespace ui
