#pragma once

// The login page of the navigator pop-up, opened from the tab pages (the play history's login button, the home
// page's membership banner). Logging in is not part of the app yet: the page shows the pop-up card with its close
// button and says so in the log when it loads; it never reports a success to its delegate.
//
// The delegate is held weakly. Main thread only.

#include <memory>
#include <string>

#include "Player/code/AppShell/Base/CommonPopViewController.h"
#include "Player/code/AppShell/Base/NQLoginViewControllerDelegate.h"

class NQLoginViewController : public CommonPopViewController {
public:
    std::string className() const override { return "NQLoginViewController"; }

    std::shared_ptr<NQLoginViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;

    // Makes this page the login page the tab pages open (ViewControllerNavTargets::makeLoginPage).
    static void installNavigationEntry();

private:
    std::weak_ptr<NQLoginViewControllerDelegate> delegate_;
};
