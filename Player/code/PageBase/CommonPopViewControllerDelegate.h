#pragma once

// What a page shown inside the navigator pop-up tells its host. Both reports are optional (the defaults do
// nothing). Called on the main thread.

namespace ui {
class Button;
}
class CommonPopViewController;

class CommonPopViewControllerDelegate {
public:
    virtual ~CommonPopViewControllerDelegate() = default;
    // The page's close button was tapped.
    virtual void commonPopViewControllerBtnCloseAction(CommonPopViewController* /*page*/, ui::Button* /*button*/) {}
    // The page turned its own close and back buttons on or off.
    virtual void commonPopViewControllerEnableClose(CommonPopViewController* /*page*/, bool /*enable*/) {}
};
