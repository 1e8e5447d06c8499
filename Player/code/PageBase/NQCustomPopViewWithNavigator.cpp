/*
 * Hosts a stack of pages inside a pop-up by placing a navigation controller's view in the pop-up's
 * content. Showing sets the root page, prepares it and then shows the pop-up; closing empties the
 * stack, tells the delegate and then closes the base. The pop-up is the navigation controller's
 * delegate, and through will-show it becomes the delegate of each CommonPopViewController, whose
 * close button thus leads back to close. It must be owned by a shared_ptr for these links to be
 * made.
 */
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "ui/NQImageView.h"

NQCustomPopViewWithNavigator::NQCustomPopViewWithNavigator(const ui::Rect& frame) : NQCustomPopView(frame) {
    // A plain page fills the stack until showWithRootViewControllerWithAnimated replaces it. The
    // delegate cannot be set here, since no shared_ptr owns the object during construction.
    navController_ = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    navController_->setNavigationBarHidden(true);

    viewContent()->setFrame(ui::Rect(0, 0, frame.size.width, frame.size.height));
    auto navView = navController_->view();
    const ui::Size contentSize = viewContent()->frame().size;
    navView->setFrame(ui::Rect(0, 0, contentSize.width, contentSize.height));
    viewContent()->addSubview(navView);
    // Keeps pages that slide in or out during a push or pop from being drawn outside the pop-up.
    viewContent()->setClipsToBounds(true);
    viewBack()->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
}

NQCustomPopViewWithNavigator::~NQCustomPopViewWithNavigator() {
    navController_->setDelegate(std::weak_ptr<ui::NavigationControllerDelegate>());
}

// Can be called repeatedly: it does nothing once a delegate is set, and without an owner it leaves
// the work to a later call from didMoveToSuperview or the show method.
void NQCustomPopViewWithNavigator::adoptNavController() {
    // The controller can only name us once a shared_ptr owns us.
    if (navController_->delegate()) {
        return;
    }
    if (!weak_from_this().expired()) {
        navController_->setDelegate(ns::weakSelf<ui::NavigationControllerDelegate>(this));
    }
}

void NQCustomPopViewWithNavigator::didMoveToSuperview() {
    NQCustomPopView::didMoveToSuperview();
    adoptNavController();
}

void NQCustomPopViewWithNavigator::didMoveToWindow() {
    // The navigation controller's view sits in a plain view, not under a parent controller: nobody else tells
    // it that it is on screen, and it only reports will-show and runs transitions while it is.
    const bool onWindow = window() != nullptr;
    // The state is tested first so that a move from one window to another does not report a second
    // appearance. Begin and end follow each other directly, as there is no animation to wait for.
    if (onWindow && !navController_->isAppeared() && !navController_->isAppearing()) {
        navController_->beginAppearanceTransition(true, false);
        navController_->endAppearanceTransition();
    } else if (!onWindow && (navController_->isAppeared() || navController_->isAppearing())) {
        navController_->beginAppearanceTransition(false, false);
        navController_->endAppearanceTransition();
    }
}

void NQCustomPopViewWithNavigator::showWithRootViewControllerWithAnimated(
    const std::shared_ptr<ui::ViewController>& controller, bool animated) {
    adoptNavController();
    if (controller != contentViewController_) {
        contentViewController_ = controller;
    }
    // A null controller gives an empty stack, and the pop-up is shown without a page.
    std::vector<std::shared_ptr<ui::ViewController>> stack;
    if (contentViewController_) {
        stack.push_back(contentViewController_);
    }
    navController_->setViewControllers(std::move(stack), false);
    // Off screen the navigation controller does not report will-show: prepare the root page ourselves.
    if (contentViewController_) {
        // On screen, the navigation controller may report the same page as well; running twice
        // does no harm, as the handler only sets the same delegate and hides the same button.
        navigationControllerWillShowViewControllerAnimated(*navController_, *contentViewController_, false);
    }
    show(animated);
}

void NQCustomPopViewWithNavigator::close(bool animated) {
    const auto keep = weak_from_this().lock(); // the delegate may let the pop-up go while it is told
    // Drops the pages from the stack before the delegate hears of the closing.
    // contentViewController_ still holds the root page, so that page outlives the close.
    navController_->setViewControllers({}, false);
    if (auto d = delegate()) {
        d->closeCustomPopViewWithNavigator();
    }
    NQCustomPopView::close(animated);
}

namespace {

// On screen as the user sees it: in a window, neither it nor a view above it hidden.
bool pressable(const std::shared_ptr<ui::Button>& button) {
    if (!button || !button->window() || !button->isEnabled()) {
        return false;
    }
    // Starts at the button itself and climbs to the topmost view, because hiding a parent hides
    // the button without changing its own flag.
    for (const ui::View* view = button.get(); view; view = view->superview().get()) {
        if (view->isHidden()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Presses the page's own button instead of closing directly, so the page's handlers run as for a
// tap. On a pushed page that is the back button if it can be pressed, otherwise close; on the root
// page it is close. With neither pressable nothing happens, yet true is returned, so the gesture
// counts as handled. Without a CommonPopViewController on top, the pop-up closes itself.
bool NQCustomPopViewWithNavigator::accessibilityPerformEscape() {
    const auto keep = weak_from_this().lock();
    auto page = std::dynamic_pointer_cast<CommonPopViewController>(navController_->topViewController());
    if (!page) {
        close(true);
        return true;
    }
    if (navController_->viewControllers().size() > 1 && pressable(page->btnBack())) {
        page->btnBack()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    } else if (pressable(page->btnClose())) {
        page->btnClose()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    return true;
}

void NQCustomPopViewWithNavigator::commonPopViewControllerBtnCloseAction(CommonPopViewController* /*page*/,
                                                                         ui::Button* /*button*/) {
    close(true);
}

void NQCustomPopViewWithNavigator::commonPopViewControllerEnableClose(CommonPopViewController* /*page*/, bool enable) {
    // Keeps the pop-up's own closing switch in step with the page's buttons, so a page that turns
    // them off changes both.
    bCloseWhenClickBack = enable ? 1 : 0;
}

// Reached from the navigation controller for each page about to show, and directly from the show
// method for the root page. Pages of other types are left untouched.
void NQCustomPopViewWithNavigator::navigationControllerWillShowViewControllerAnimated(
    ui::NavigationController& navigationController, ui::ViewController& viewController, bool /*animated*/) {
    if (&navigationController != navController_.get()) {
        return;
    }
    auto* page = dynamic_cast<CommonPopViewController*>(&viewController);
    if (!page) {
        return;
    }
    if (!weak_from_this().expired()) {
        page->setDelegatePopController(ns::weakSelf<CommonPopViewControllerDelegate>(this));
    }
    // The root page has nothing to go back to. It is known by identity with
    // contentViewController_, so that member must be set before this runs; pushed pages keep their
    // back button as it is.
    if (page == contentViewController_.get()) {
        page->btnBack()->setHidden(true);
    }
}
