/*
 * Stores the left and right bar items; both setters take ownership of a share and ignore the
 * animated flag.
 */
#include "platform/uikit/NavigationItem.h"

#include "platform/uikit/BarButtonItem.h"

namespace ui {

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool /*animated*/) {
    left_ = std::move(item);
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool /*animated*/) {
    right_ = std::move(item);
}

} // namespace ui
