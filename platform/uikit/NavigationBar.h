#pragma once

// ui::NavigationBar: a 44-point bar showing a stack of NavigationItems: the top item's title (or title view)
// centred, its left item (or a back button naming the item below) and right item. Style, translucent, tint,
// background image.
// Thread: main thread only; the back button pops the top item (popNavigationItemAnimated).

#include "platform/uikit/Toolbar.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Label;
class NavigationItem;

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    std::string className() const override { return "UINavigationBar"; }

    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle style);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& c);
    std::shared_ptr<Image> backgroundImage() const { return background_; }
    void setBackgroundImageForBarMetrics(std::shared_ptr<Image> image, int metrics);

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;
    // Asked before the back button pops (false keeps the item).
    void setShouldPopItem(std::function<bool(NavigationItem&)> fn) { shouldPop_ = std::move(fn); }

    // Views made for the top item (null when absent).
    std::shared_ptr<View> leftView() const { return left_; }
    std::shared_ptr<View> rightView() const { return right_; }
    std::shared_ptr<Label> titleLabel() const { return title_; }

    void layoutSubviews() override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;

private:
    void rebuild();

    BarStyle style_ = BarStyle::Default;
    bool translucent_ = false;
    Color tint_;
    std::shared_ptr<Image> background_;
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::function<bool(NavigationItem&)> shouldPop_;
    std::shared_ptr<View> left_, right_, titleView_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<BarButtonItem> backItem_; // made for the item below when it has none
};

} // namespace ui
