#pragma once

// ui::Toolbar: a bar of BarButtonItems laid out left to right (flexible spaces share what is left). Style
// default 0 / black 1, translucent, tint, background and shadow images.
// Thread: main thread only; item actions run inside the tap on their buttons.

#include "platform/uikit/View.h"

#include <memory>
#include <vector>

namespace ui {

class BarButtonItem;
class Image;

enum class BarStyle : int { Default = 0, Black = 1, BlackTranslucent = 2 };
enum class ToolbarPosition : int { Any = 0, Bottom = 1, Top = 2 };

class Toolbar : public View {
public:
    Toolbar();
    explicit Toolbar(const Rect& frame);
    std::string className() const override { return "UIToolbar"; }

    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle style);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& c);
    void setBackgroundImageForToolbarPositionBarMetrics(std::shared_ptr<Image> image, ToolbarPosition, int metrics);
    std::shared_ptr<Image> backgroundImage() const { return background_; }
    void setShadowImageForToolbarPosition(std::shared_ptr<Image> image, ToolbarPosition);
    std::shared_ptr<Image> shadowImage() const { return shadow_; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // The view made for item i (a button or the custom view); null for spaces.
    std::shared_ptr<View> viewForItemAtIndex(std::size_t i) const;

    void layoutSubviews() override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;

private:
    BarStyle style_ = BarStyle::Default;
    bool translucent_ = false;
    Color tint_;
    std::shared_ptr<Image> background_, shadow_;
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> itemViews_;
};

// Makes the button a bar shows for an item (shared with the navigation bar).
std::shared_ptr<View> makeBarItemView(const std::shared_ptr<BarButtonItem>& item);

} // namespace ui
