#pragma once

// ui::BarButtonItem: a button description placed on toolbars and navigation bars (which make the button
// view). Styles plain 0, bordered 1, done 2; a system item, a custom view, or a title/image with an action.
// Thread: main thread only; the action runs inside the tap on the bar's button (or `press`).

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class Image;
class View;

enum class BarButtonItemStyle : int { Plain = 0, Bordered = 1, Done = 2 };
enum class BarButtonSystemItem : int {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6
};

class BarButtonItem {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem(const std::string& title, BarButtonItemStyle style, Action action = nullptr);
    BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style, Action action = nullptr);
    BarButtonItem(BarButtonSystemItem systemItem, Action action = nullptr);
    explicit BarButtonItem(std::shared_ptr<View> customView);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
    bool isSystemItem() const { return hasSystemItem_; }
    BarButtonSystemItem systemItem() const { return systemItem_; }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& c) { tint_ = c; }
    void setAction(Action action) { action_ = std::move(action); }

    // Runs the action when enabled (what a tap on the item's button does).
    void press();
    // The title to show: the system item's name when it is one.
    std::string shownTitle() const;

private:
    std::string title_;
    std::shared_ptr<Image> image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::shared_ptr<View> customView_;
    bool hasSystemItem_ = false;
    BarButtonSystemItem systemItem_ = BarButtonSystemItem::Done;
    double width_ = 0;
    bool enabled_ = true;
    int tag_ = 0;
    Color tint_;
    Action action_;
};

} // namespace ui
