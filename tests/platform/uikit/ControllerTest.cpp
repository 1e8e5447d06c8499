/*
 * Checks the order in which view controllers load, appear and disappear as a window, a navigation
 * stack, a tab bar or a modal presentation moves them on and off screen, and how rotation reaches
 * them. Recording controllers append to one shared log, so calls on different controllers can be
 * checked as a single sequence. An animated transition sends its "will" calls at once and its
 * "did" calls when the manual clock reaches its end, while an unanimated one sends them all before
 * returning. Most tests show their root first and clear the log, so that it holds just the change
 * being tested.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// Records its life cycle as "name:event".
class Recorder : public ViewController {
public:
    // Keeps a reference to the log, not a copy, so the log must outlive any recorder that can
    // still receive a call.
    Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    // Logs and then lets the base class create the view. The other overrides only log and do not
    // call the base.
    void loadView() override {
        log_.push_back(name_ + ":loadView");
        ViewController::loadView();
    }
    void viewDidLoad() override { log_.push_back(name_ + ":didLoad"); }
    // The animated flag is left out of this and the other appearance entries, so they read the
    // same for animated and immediate changes.
    void viewWillAppear(bool) override { log_.push_back(name_ + ":willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ":didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ":willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ":didDisappear"); }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double) override {
        // The orientation is logged as its enum number; LandscapeLeft, for example, comes out as
        // "rotate4".
        log_.push_back(name_ + ":rotate" + std::to_string(static_cast<int>(o)));
    }

private:
    std::string name_;
    Log& log_;
};

class ControllerTest : public ::testing::Test {
protected:
    ns::ManualClockScope clock;
    // Each test gets its own Application, so an orientation set by one rotation test does not
    // carry over into the next.
    ns::ScopedOverride<Application> app{std::make_shared<Application>()};
    Log log;

    std::shared_ptr<Recorder> make(const std::string& name) { return std::make_shared<Recorder>(name, log); }
    // Puts a controller on screen as the root of a visible window; clears the log.
    std::shared_ptr<Window> show(const std::shared_ptr<ViewController>& root) {
        // The caller keeps the returned window in a local for as long as the root should stay on
        // screen.
        auto window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Has to come after the window is shown, since that is what logs the root's appearance.
        log.clear();
        return window;
    }
};

} // namespace

TEST_F(ControllerTest, ViewLoadsLazilyOnce) {
    auto vc = make("a");
    EXPECT_FALSE(vc->isViewLoaded());
    EXPECT_TRUE(log.empty());
    // The first request for the view triggers loading. Asking again below returns the same view
    // and leaves the log at two entries.
    auto view = vc->view();
    EXPECT_EQ(log, (Log{"a:loadView", "a:didLoad"}));
    EXPECT_EQ(vc->view(), view);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(view->frame().size, (Size{1024, 768}));
    EXPECT_EQ(view->nextResponder(), vc.get()); // the controller sits in the responder chain
}

TEST_F(ControllerTest, LandscapeOnly) {
    auto vc = make("a");
    struct Case {
        InterfaceOrientation o;
        bool allowed;
    } cases[] = {{InterfaceOrientation::Portrait, false},
                 {InterfaceOrientation::PortraitUpsideDown, false},
                 {InterfaceOrientation::LandscapeRight, true},
                 {InterfaceOrientation::LandscapeLeft, true}};
    for (const auto& c : cases) {
        // The recorder overrides neither query, so these are the answers of the base class.
        EXPECT_EQ(vc->shouldAutorotateToInterfaceOrientation(c.o), c.allowed);
        EXPECT_EQ(vc->allowsInterfaceOrientation(c.o), c.allowed);
    }
    EXPECT_EQ(vc->interfaceOrientation(), InterfaceOrientation::LandscapeRight);
}

TEST_F(ControllerTest, WindowRootAppearsWhenTheWindowShows) {
    auto root = make("root");
    auto window = std::make_shared<Window>();
    window->setRootViewController(root);
    // Assigning the root loads its view straight away, but the appearance calls wait until the
    // window is visible.
    EXPECT_EQ(log, (Log{"root:loadView", "root:didLoad"}));
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"root:loadView", "root:didLoad", "root:willAppear", "root:didAppear"}));
    log.clear();
    window->setRootViewController(nullptr); // set nil and back
    EXPECT_EQ(log, (Log{"root:willDisappear", "root:didDisappear"}));
    EXPECT_TRUE(window->subviews().empty());
    window->setRootViewController(root);
    // No second loadView or didLoad: the controller kept its view while it was off the window, so
    // coming back only repeats the appearance calls.
    EXPECT_EQ(log, (Log{"root:willDisappear", "root:didDisappear", "root:willAppear", "root:didAppear"}));
}

TEST_F(ControllerTest, PushAndPopOrderWithTheTransitionOnTheClock) {
    auto first = make("first");
    auto nav = std::make_shared<NavigationController>(first);
    auto window = show(nav);
    auto second = make("second");

    nav->pushViewController(second, true);
    EXPECT_EQ(log, (Log{"second:loadView", "second:didLoad", "first:willDisappear", "second:willAppear"}));
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(second->navigationController(), nav);
    log.clear();
    // The transition lasts 0.35 s. At 0.34 nothing has been logged yet, and the further 0.01
    // completes it.
    clock.advance(0.34);
    EXPECT_TRUE(log.empty());
    clock.advance(0.01);
    EXPECT_EQ(log, (Log{"first:didDisappear", "second:didAppear"}));
    EXPECT_FALSE(first->view()->superview()); // the old view left

    log.clear();
    EXPECT_EQ(nav->popViewControllerAnimated(false), second);
    // Without animation all four calls arrive inside the pop, still with both "will" calls ahead
    // of both "did" calls.
    EXPECT_EQ(log, (Log{"second:willDisappear", "first:willAppear", "second:didDisappear", "first:didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr); // the root stays
}

TEST_F(ControllerTest, PopToRootAndToAController) {
    auto a = make("a"), b = make("b"), c = make("c"), d = make("d");
    auto nav = std::make_shared<NavigationController>(a);
    auto window = show(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    nav->pushViewController(d, false);
    nav->pushViewController(c, false); // already there: ignored
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    log.clear();

    auto popped = nav->popToViewController(b.get(), false);
    // Popped controllers are returned in stack order, bottom first, so c comes before d.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{c, d}));
    // c is removed as well but logs nothing, because it was covered by d and had already
    // disappeared. Only the old top and the revealed controller are told.
    EXPECT_EQ(log, (Log{"d:willDisappear", "b:willAppear", "d:didDisappear", "b:didAppear"}));
    EXPECT_TRUE(nav->popToViewController(d.get(), false).empty()); // not in the stack

    popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b}));
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(ControllerTest, ANewTransitionFinishesTheRunningOneFirst) {
    auto a = make("a"), b = make("b"), c = make("c");
    auto nav = std::make_shared<NavigationController>(a);
    auto window = show(nav);
    nav->pushViewController(b, true);
    nav->pushViewController(c, true);
    // The second push completes the first one before doing anything else, without the clock
    // moving: a:didDisappear and b:didAppear come ahead of c:loadView. Each controller thus gets
    // its "did" call before the next "will" call.
    EXPECT_EQ(log, (Log{"b:loadView", "b:didLoad", "a:willDisappear", "b:willAppear", "a:didDisappear", "b:didAppear",
                        "c:loadView", "c:didLoad", "b:willDisappear", "c:willAppear"}));
    log.clear();
    // Well past the 0.35 s of the second push. Only its own two "did" calls are left, so the push
    // that was cut short does not report again.
    clock.advance(1);
    EXPECT_EQ(log, (Log{"b:didDisappear", "c:didAppear"}));
}

TEST_F(ControllerTest, SettingTheStackAndTheBar) {
    auto a = make("a"), b = make("b"), c = make("c");
    auto nav = std::make_shared<NavigationController>(a);
    auto window = show(nav);
    // Replaces the whole stack: a loses its parent, b gains one although it is covered, and c, the
    // last in the list, is on screen as soon as the call returns.
    nav->setViewControllers({b, c});
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_EQ(b->parentViewController(), nav.get());
    EXPECT_TRUE(c->isAppeared());
    EXPECT_FALSE(a->isAppeared());

    // While the bar shows, the content starts below it. Hiding the bar gives the content the full
    // bounds of the navigation view.
    EXPECT_EQ(c->view()->frame().origin.y, NavigationController::kBarHeight);
    nav->setNavigationBarHidden(true);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(c->view()->frame(), nav->view()->bounds());
}

TEST_F(ControllerTest, NavigationDelegateHearsWillAndDidShow) {
    // Writes into the same log as the recorders, so its messages can be placed among the life
    // cycle calls.
    struct Delegate : NavigationControllerDelegate {
        Log& log;
        explicit Delegate(Log& l) : log(l) {}
        void navigationControllerWillShowViewControllerAnimated(NavigationController&, ViewController& vc,
                                                                bool) override {
            log.push_back(std::string("willShow:") + (vc.title()));
        }
        void navigationControllerDidShowViewControllerAnimated(NavigationController&, ViewController& vc,
                                                               bool) override {
            log.push_back(std::string("didShow:") + (vc.title()));
        }
    };
    auto delegate = std::make_shared<Delegate>(log);
    auto a = make("a"), b = make("b");
    b->setTitle("B");
    auto nav = std::make_shared<NavigationController>(a);
    // Set before the window is shown, but anything reported about the first controller is dropped
    // when show() clears the log.
    nav->setDelegate(delegate);
    auto window = show(nav);
    nav->pushViewController(b, true);
    // Entries 0 and 1 are b:loadView and b:didLoad, so the delegate hears of the change after the
    // new view has loaded and before any appearance call.
    EXPECT_EQ(log.at(2), "willShow:B");
    clock.advance(0.35);
    // The last entry of all, after b:didAppear.
    EXPECT_EQ(log.back(), "didShow:B");
}

TEST_F(ControllerTest, TabSelection) {
    auto a = make("a"), b = make("b");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({a, b});
    // The first tab is selected without being asked for.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    auto window = show(tabs);
    EXPECT_TRUE(a->isAppeared());
    log.clear();

    tabs->setSelectedIndex(1);
    // The new tab's view is loaded only now that it is selected, and after a:willDisappear,
    // whereas a navigation push loads the new view before the old one is told. The switch is
    // immediate, so the "did" calls are here without advancing the clock.
    EXPECT_EQ(log,
              (Log{"a:willDisappear", "b:loadView", "b:didLoad", "b:willAppear", "a:didDisappear", "b:didAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(b->tabBarController(), tabs);
    log.clear();
    // Neither call changes the selection or sends any appearance calls, so the log stays empty.
    tabs->setSelectedIndex(5); // out of range
    tabs->setSelectedIndex(1); // already selected
    EXPECT_TRUE(log.empty());

    Rect content = b->view()->frame();
    // The window is 768 high in landscape and the bar takes its height from the content, which
    // gets it back once the bar is hidden.
    EXPECT_EQ(content.size.height, 768 - TabBarController::kBarHeight);
    tabs->setTabBarHidden(true);
    EXPECT_EQ(b->view()->frame().size.height, 768);
}

TEST_F(ControllerTest, ModalPresentationAndDismissal) {
    auto root = make("root");
    auto window = show(root);
    auto modal = make("modal");
    int completions = 0;
    // The block captures the counter by reference and runs when the transition ends, so the
    // counter has to live until then.
    root->presentViewController(modal, true, [&] { ++completions; });
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(log, (Log{"modal:loadView", "modal:didLoad", "root:willDisappear", "modal:willAppear"}));
    EXPECT_EQ(modal->view()->superview(), window); // over the window, turned like the root
    EXPECT_EQ(modal->view()->transform(), root->view()->transform());
    EXPECT_EQ(completions, 0);
    clock.advance(0.35);
    EXPECT_EQ(completions, 1);
    log.clear();

    // Dismissing without animation runs the completion before the call returns, so the count is
    // already 2 without moving the clock.
    modal->dismissViewController(false, [&] { ++completions; }); // asked of the presented one
    EXPECT_EQ(log, (Log{"modal:willDisappear", "root:willAppear", "modal:didDisappear", "root:didAppear"}));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(modal->view()->superview());
}

TEST_F(ControllerTest, ChildControllers) {
    auto parent = make("parent"), child = make("child");
    parent->addChildViewController(child);
    EXPECT_EQ(child->parentViewController(), parent.get());
    // Adding a child controller only links the two; its view has to be placed in the parent's view
    // separately.
    parent->view()->addSubview(child->view());
    auto window = show(parent);
    EXPECT_TRUE(child->isAppeared()); // appearance follows the parent for children shown inside it
    child->removeFromParentViewController();
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_EQ(child->parentViewController(), nullptr);
}

TEST_F(ControllerTest, RotationReachesTheVisibleChildOfAContainer) {
    auto a = make("a"), b = make("b");
    auto nav = std::make_shared<NavigationController>(a);
    auto window = show(nav);
    nav->pushViewController(b, false);
    // Drops the entries of the push, so that only the rotation is left to compare.
    log.clear();
    Application::shared()->deviceOrientationDidChange(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(log, (Log{"b:rotate4"})); // the top only, not the covered root
}

TEST_F(ControllerTest, RotationCallsTheHooksOfTheRootAndWhatItPresents) {
    auto root = make("root");
    auto window = show(root);
    Application::shared()->deviceOrientationDidChange(DeviceOrientation::LandscapeRight);
    // Device and interface orientation name opposite sides: a device turned to LandscapeRight
    // gives an interface in LandscapeLeft, logged as 4.
    EXPECT_EQ(Application::shared()->statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(log, (Log{"root:rotate4"}));
    log.clear();
    // The root allows landscape only, so no hook is called and the status bar keeps its previous
    // orientation.
    Application::shared()->deviceOrientationDidChange(DeviceOrientation::Portrait); // refused
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Application::shared()->statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
}
