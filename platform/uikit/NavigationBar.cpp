/*
 * Shows the top of a stack of navigation items as a bar with a title, a left view and a right
 * view. Changes to the stack go through rebuild(), which discards the views made for the previous
 * top item, makes new ones and lays them out. A tap on the back button pops the stack and so leads
 * back into rebuild(). Appearance setters leave the views alone and only report a visual change.
 */
#include "platform/uikit/NavigationBar.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"

namespace ui {

NavigationBar::NavigationBar() : NavigationBar(Rect{0, 0, 1024, kHeight}) {}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::colorWithWhiteAlpha(0.97, 1));
    // The width of zero is a placeholder; layoutSubviews gives the label its real frame.
    title_ = std::make_shared<Label>(Rect{0, 0, 0, kHeight});
    title_->setTextAlignment(TextAlignment::Center);
    title_->setFont(Font::boldSystemFont(20));
    title_->setBackgroundColor(Color());
    addSubview(title_);
}

void NavigationBar::setBarStyle(BarStyle style) {
    style_ = style;
    noteVisualChange();
}

void NavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    noteVisualChange();
}

void NavigationBar::setTintColor(const Color& c) {
    tint_ = c;
    noteVisualChange();
}

void NavigationBar::setBackgroundImageForBarMetrics(std::shared_ptr<Image> image, int /*metrics*/) {
    background_ = std::move(image);
    noteVisualChange();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool /*animated*/) {
    items_ = std::move(items);
    rebuild();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool /*animated*/) {
    if (!item) {
        return;
    }
    items_.push_back(std::move(item));
    rebuild();
}

// Unlike the back button, a direct call does not ask shouldPop_, and it may remove the last item,
// leaving an empty bar.
std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool /*animated*/) {
    if (items_.empty()) {
        return nullptr;
    }
    auto top = items_.back();
    items_.pop_back();
    rebuild();
    return top;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    // The size check comes first because size() - 2 is unsigned and would wrap around for fewer
    // than two items.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::rebuild() {
    // Old views leave the bar before new ones are added, so a title view used again for the new
    // top item is detached and then added afresh.
    for (auto* v : {&left_, &right_, &titleView_}) {
        if (*v) {
            (*v)->removeFromSuperview();
        }
        v->reset();
    }
    backItem_.reset();
    auto top = topItem();
    title_->setText(top ? top->title() : std::string());
    if (top) {
        if (auto tv = top->titleView()) {
            titleView_ = tv;
            addSubview(tv);
        }
        std::shared_ptr<BarButtonItem> leftItem = top->leftBarButtonItem();
        // The item's own left button wins over a back button, which appears only when there is an
        // item below and the top item does not hide it.
        if (!leftItem && !top->hidesBackButton()) {
            if (auto below = backItem()) {
                backItem_ = below->backBarButtonItem();
                if (!backItem_) {
                    // The fallback is labelled with the title of the item below, or with the
                    // Chinese word for "back" when that title is empty.
                    backItem_ = std::make_shared<BarButtonItem>(below->title().empty() ? "返回" : below->title(),
                                                                BarButtonItemStyle::Bordered);
                }
                // This sets the action even on a back item supplied by the item below. The top
                // item is looked up at tap time, and without a shouldPop_ callback the pop goes
                // ahead.
                backItem_->setAction(ns::guard(this, [this](BarButtonItem&) {
                    auto t = topItem();
                    if (t && (!shouldPop_ || shouldPop_(*t))) {
                        popNavigationItemAnimated(true);
                    }
                }));
                leftItem = backItem_;
            }
        }
        if ((left_ = makeBarItemView(leftItem))) {
            addSubview(left_);
        }
        if ((right_ = makeBarItemView(top->rightBarButtonItem()))) {
            addSubview(right_);
        }
    }
    // The label keeps its text while a title view covers for it, and is shown again by the next
    // rebuild without one.
    title_->setHidden(titleView_ != nullptr);
    // Laying out at once means the new views have their frames when the caller's push, pop or
    // setItems returns.
    setNeedsLayout();
    layoutIfNeeded();
    noteVisualChange();
}

void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    const double margin = 5;
    // Both edges start at the margin, so a missing button still leaves 5 points free on its side.
    double leftEdge = margin, rightEdge = b.size.width - margin;
    if (left_) {
        Size s = left_->frame().size;
        left_->setFrame({margin, (b.size.height - s.height) / 2, s.width, s.height});
        leftEdge = margin + s.width + margin;
    }
    if (right_) {
        Size s = right_->frame().size;
        right_->setFrame({b.size.width - margin - s.width, (b.size.height - s.height) / 2, s.width, s.height});
        rightEdge = b.size.width - margin - s.width - margin;
    }
    // Taking the wider side for both keeps the title centred in the whole bar. In a 1024-point bar
    // with a 60-point left view and no right view, the sides are 70 and 5, so the title spans 70
    // to 954 around 512.
    double side = std::max(leftEdge, b.size.width - rightEdge);
    Rect centre{side, 0, std::max(0.0, b.size.width - 2 * side), b.size.height};
    title_->setFrame(centre);
    // A title view keeps its own size and is centred without regard to the side buttons.
    if (titleView_) {
        Size s = titleView_->frame().size;
        titleView_->setFrame({(b.size.width - s.width) / 2, (b.size.height - s.height) / 2, s.width, s.height});
    }
}

void NavigationBar::drawContent(GraphicsContext& ctx, const Rect& b) {
    // The image takes precedence over the tint; with neither, nothing is drawn here.
    if (background_) {
        ctx.drawImage(*background_, b);
    } else if (!tint_.isClear()) {
        ctx.fillRect(b, tint_);
    }
}

} // namespace ui
