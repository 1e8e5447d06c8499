/*
 * Turns bar items into views and lays them out in a row. setItems builds one entry in itemViews_
 * per item through makeBarItemView, with null for spaces, then forces a layout so frames are ready
 * on return. layoutSubviews walks both lists by the same index, so they must stay equal in length
 * and order. Drawing puts the background image or tint down first, then the shadow.
 */
#include "platform/uikit/Toolbar.h"

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"

namespace ui {

// Returns null for a missing item and for both kinds of space. A custom view is returned as it is,
// with its own size; other items get a new button 30 high.
std::shared_ptr<View> makeBarItemView(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) {
        return nullptr;
    }
    if (auto custom = item->customView()) {
        return custom;
    }
    if (item->isSystemItem() && (item->systemItem() == BarButtonSystemItem::FlexibleSpace ||
                                 item->systemItem() == BarButtonSystemItem::FixedSpace)) {
        return nullptr;
    }
    auto button = std::make_shared<Button>(Rect{0, 0, 0, 30}, ButtonType::Custom);
    double width = item->width();
    if (auto img = item->image()) {
        button->setImageForState(img, ControlStateNormal);
        // A positive item width wins. Otherwise the content decides: an image 24 wide gives 34,
        // and a title measuring 40 gives 60.
        if (width <= 0) {
            width = img->size().width + 10;
        }
    } else {
        std::string title = item->shownTitle();
        button->setTitleForState(title, ControlStateNormal);
        // A clear tint counts as not set and falls back to white.
        button->setTitleColorForState(item->tintColor().isClear() ? Color::whiteColor() : item->tintColor(),
                                      ControlStateNormal);
        if (width <= 0) {
            width = TextMeasurer::shared()->sizeOfLine(title, Font::boldSystemFont(15)).width + 20;
        }
    }
    button->setFrame({0, 0, width, 30});
    button->setEnabled(item->isEnabled());
    // The action holds the item weakly, so the button does not keep it alive, and a tap after the
    // item is gone does nothing.
    std::weak_ptr<BarButtonItem> weak = item;
    button->addTarget(
        item.get(),
        [weak](Control*, const Event*) {
            if (auto it = weak.lock()) {
                it->press();
            }
        },
        ControlEventTouchUpInside);
    return button;
}

Toolbar::Toolbar() : Toolbar(Rect{0, 0, 320, 44}) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::colorWithWhiteAlpha(0.95, 1));
}

void Toolbar::setBarStyle(BarStyle style) {
    style_ = style;
    noteVisualChange();
}

void Toolbar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    noteVisualChange();
}

void Toolbar::setTintColor(const Color& c) {
    tint_ = c;
    noteVisualChange();
}

void Toolbar::setBackgroundImageForToolbarPositionBarMetrics(std::shared_ptr<Image> image, ToolbarPosition, int) {
    background_ = std::move(image);
    noteVisualChange();
}

void Toolbar::setShadowImageForToolbarPosition(std::shared_ptr<Image> image, ToolbarPosition) {
    shadow_ = std::move(image);
    noteVisualChange();
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool /*animated*/) {
    // Old views go first because a custom view may appear in both the old and the new items;
    // removing it after adding would take it off the bar again.
    for (auto& v : itemViews_) {
        if (v) {
            v->removeFromSuperview();
        }
    }
    items_ = std::move(items);
    itemViews_.clear();
    for (auto& item : items_) {
        auto v = makeBarItemView(item);
        if (v) {
            addSubview(v);
        }
        // Null is stored too, so that index i means the same item in both lists.
        itemViews_.push_back(v);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

std::shared_ptr<View> Toolbar::viewForItemAtIndex(std::size_t i) const {
    return i < itemViews_.size() ? itemViews_[i] : nullptr;
}

void Toolbar::layoutSubviews() {
    const double gap = 10;
    // First pass: the leading gap, each view with a gap after it, and the plain width of fixed
    // spaces. In a 320 bar with views of 60 and 40 around one flexible space, this is 10 + 70 + 50
    // = 130.
    double fixed = gap;
    int flexible = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        if (item->isSystemItem() && item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            ++flexible;
        } else if (itemViews_[i]) {
            fixed += itemViews_[i]->frame().size.width + gap;
        } else {
            fixed += item->width();
        }
    }
    Rect b = bounds();
    // The rest is shared equally, 190 in that example, which puts the second view at 270 to 310.
    // When the items need more than the bar has, flexible spaces shrink to 0 and the row runs on
    // past the right edge.
    double flex = flexible ? std::max(0.0, b.size.width - fixed) / flexible : 0;
    double x = gap;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        if (item->isSystemItem() && item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            x += flex;
        } else if (auto v = itemViews_[i]) {
            Size s = v->frame().size;
            // Only the position changes; a view 30 high in a 44 bar lands at y = 7.
            v->setFrame({x, (b.size.height - s.height) / 2, s.width, s.height});
            x += s.width + gap;
        } else {
            x += item->width();
        }
    }
}

void Toolbar::drawContent(GraphicsContext& ctx, const Rect& b) {
    // The image replaces the tint. With neither, the view's own background colour is what shows.
    if (background_) {
        ctx.drawImage(*background_, b);
    } else if (!tint_.isClear()) {
        ctx.fillRect(b, tint_);
    }
    if (shadow_) {
        // The negative y puts the shadow just above the bar, outside its bounds: one 3 high starts
        // at -3.
        ctx.drawImage(*shadow_, {0, -shadow_->size().height, b.size.width, shadow_->size().height});
    }
}

} // namespace ui
