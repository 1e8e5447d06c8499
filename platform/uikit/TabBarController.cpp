/*
 * Shows one child controller's view at a time above a bar at the bottom of its own view. The
 * selection is an index into the controller list, with -1 for none, and show performs the switch
 * from one child to another. Children may be set before the view is loaded: the selection is then
 * only recorded, and loadView attaches the selected view later.
 */
#include "platform/uikit/TabBarController.h"

#include "platform/uikit/View.h"

#include <algorithm>

namespace ui {

namespace {
class TabBarView : public View {
public:
    using View::View;
    std::string className() const override { return "UITabBar"; }
};
} // namespace

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBarView>()) {
    tabBar_->setBackgroundColor(Color::rgb255(247, 247, 247));
    // Flexible width and top margin keep the bar full width and at the bottom edge when the
    // container is resized.
    tabBar_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin);
}

TabBarController::~TabBarController() = default;

Rect TabBarController::contentFrame() const {
    // Asking for view() could load it, so the check comes first and an unloaded controller reports
    // an empty rectangle.
    if (!isViewLoaded()) {
        return {};
    }
    Rect b = const_cast<TabBarController*>(this)->view()->bounds();
    if (tabBar_->isHidden()) {
        return b;
    }
    return {b.minX(), b.minY(), b.width(), std::max(0.0, b.height() - kBarHeight)};
}

void TabBarController::loadView() {
    ViewController::loadView();
    auto container = view();
    Rect b = container->bounds();
    tabBar_->setFrame({0, b.height() - kBarHeight, b.width(), kBarHeight});
    // The bar has to be in the container before the selected view can be inserted below it.
    container->addSubview(tabBar_);
    if (auto selected = selectedViewController()) {
        auto v = selected->view();
        v->setFrame(contentFrame());
        v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        container->insertSubviewBelowSubview(v, tabBar_.get());
    }
}

void TabBarController::setTabBarHidden(bool hidden) {
    // Must come before the resize, since contentFrame reads the hidden flag to decide whether to
    // leave room for the bar.
    tabBar_->setHidden(hidden);
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded() && isViewLoaded()) {
        selected->view()->setFrame(contentFrame());
    }
}

bool TabBarController::isTabBarHidden() const {
    return tabBar_->isHidden();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(controllers_.size())) {
        return nullptr;
    }
    return controllers_[static_cast<std::size_t>(selected_)];
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    auto selected = selectedViewController();
    if (selected && selected->isViewLoaded()) {
        return {selected};
    }
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool /*animated*/) {
    // Nulls are dropped first because the loops below dereference each entry.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    auto previous = selectedViewController();
    auto keep = std::find(controllers.begin(), controllers.end(), previous);
    // The selected controller stays selected if it is in the new list, otherwise the first one is
    // taken. With B selected in A, B, a new list of B, C gives 0.
    int next =
        controllers.empty() ? -1 : (keep != controllers.end() ? static_cast<int>(keep - controllers.begin()) : 0);
    bool changed = !previous || keep == controllers.end();
    if (changed && previous) {
        // The old selection leaves before the list changes.
        bool onScreen = isAppeared() || isAppearing();
        // The outgoing child gets its disappearance calls around the removal of its view, while it
        // is still a child of this controller.
        if (onScreen) {
            previous->beginAppearanceTransition(false, false);
        }
        if (previous->isViewLoaded() && isViewLoaded() && previous->view()->superviewPointer() == view().get()) {
            previous->view()->removeFromSuperview();
        }
        if (onScreen) {
            previous->endAppearanceTransition();
        }
    }
    for (auto& old : controllers_) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            old->removeFromParentViewController();
        }
    }
    for (auto& vc : controllers) {
        // Controllers kept from the old list already have this parent and are not added again.
        if (vc->parentViewController() != this) {
            addChildViewController(vc);
        }
    }
    controllers_ = std::move(controllers);
    // Once the list is replaced the old index could point at a different controller. Clearing it
    // also makes show see no outgoing child, so the previous one is not dismissed twice.
    selected_ = -1;
    // The same controller is still showing, so only its index is updated and no view or appearance
    // call is needed.
    if (!changed) {
        selected_ = next;
        return;
    }
    show(next);
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(controllers_.size()) || index == selected_) {
        return;
    }
    show(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) {
        setSelectedIndex(static_cast<int>(it - controllers_.begin()));
    }
}

void TabBarController::show(int index) {
    // Has to be read before selected_ changes, as both lookups go through that index.
    auto from = selectedViewController();
    selected_ = index;
    auto to = selectedViewController();
    if (from == to) {
        return;
    }
    bool onScreen = isAppeared() || isAppearing();
    // Both transitions begin before the views are swapped and end after it, so each child's calls
    // enclose the change to its view.
    if (onScreen) {
        if (from) {
            from->beginAppearanceTransition(false, false);
        }
        if (to) {
            to->beginAppearanceTransition(true, false);
        }
    }
    if (isViewLoaded()) {
        auto container = view();
        // Detaches the old view only if it is still in this container; one that has been moved
        // elsewhere is left there.
        if (from && from->isViewLoaded() && from->view()->superviewPointer() == container.get()) {
            from->view()->removeFromSuperview();
        }
        if (to) {
            auto v = to->view();
            // The frame is set on each switch because a child that was not selected missed any
            // change of size or bar visibility.
            v->setFrame(contentFrame());
            v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
            container->insertSubviewBelowSubview(v, tabBar_.get());
        }
    }
    if (onScreen) {
        if (from) {
            from->endAppearanceTransition();
        }
        if (to) {
            to->endAppearanceTransition();
        }
    }
}

} // namespace ui
