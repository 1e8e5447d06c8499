#pragma once

// ui::TabBarController: shows one of its controllers (the selected one) above a 49-point tab bar that can be
// hidden (the content then takes the whole height). The tab bar exists from construction; a subclass whose view
// must load at creation calls view() at the end of its own constructor. Changing the selection
// while on screen: old will-disappear, new will-appear, views swapped, old did-disappear, new did-appear.
// Main thread only.

#include "platform/uikit/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class TabBarController;
class View;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    std::string className() const override { return "UITabBarController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    // Keeps the selected controller when it stays, else selects the first.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

    // NotFound-like -1 when there are no controllers.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index); // out of range: ignored
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    // A plain strip at the bottom ("UITabBar"); hiding it gives the content the whole height.
    const std::shared_ptr<View>& tabBar() const { return tabBar_; }
    void setTabBarHidden(bool hidden);
    bool isTabBarHidden() const;

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;

    static constexpr double kBarHeight = 49;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    void show(int index);
    Rect contentFrame() const;

    std::vector<std::shared_ptr<ViewController>> controllers_;
    int selected_ = -1;
    std::shared_ptr<View> tabBar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

} // namespace ui
