/*
 * Holds a bar button made from a title, an image, a system item or a custom view, runs its action
 * when pressed and chooses the text it shows.
 */
#include "platform/uikit/BarButtonItem.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/View.h"

namespace ui {

BarButtonItem::BarButtonItem(const std::string& title, BarButtonItemStyle style, Action action)
    : title_(title), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : hasSystemItem_(true), systemItem_(systemItem), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

void BarButtonItem::press() {
    // A disabled item, or one without an action, ignores the press.
    if (enabled_ && action_) {
        action_(*this);
    }
}

std::string BarButtonItem::shownTitle() const {
    // The system item flag decides, so a system item's text comes from the switch and not from the
    // stored title.
    if (!hasSystemItem_) {
        return title_;
    }
    switch (systemItem_) {
    case BarButtonSystemItem::Done:
        return "完成";
    case BarButtonSystemItem::Cancel:
        return "取消";
    case BarButtonSystemItem::Edit:
        return "编辑";
    case BarButtonSystemItem::Save:
        return "存储";
    case BarButtonSystemItem::Add:
        return "+";
    default:
        // The remaining system items have no text here.
        return {};
    }
}

} // namespace ui
