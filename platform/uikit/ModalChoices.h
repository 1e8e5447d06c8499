#pragma once

// Steps shared by the modal choice views (AlertView, ActionSheet): tapping a choice button as a finger would,
// and taking a shown view down with its backdrop. Each keeps its own delegate protocol around these steps.
// Thread: main thread only; click runs inside the call.

#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/View.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ui {

// Taps button through the window (so targets and highlight run as for a finger); calls click() directly when
// no window shows it. False when the modal is not shown or there is no such button.
template <class Click>
bool tapChoiceButton(View& modal, bool visible, const std::shared_ptr<Button>& button, Click click) {
    if (!visible || !button) {
        return false;
    }
    auto keep = modal.shared_from_this();
    if (!tapViewThroughWindow(*button)) {
        click();
    }
    return true;
}

// Drops modal from the shown list, removes it from its superview and removes and forgets its backdrop.
template <class T>
void takeDownModal(std::vector<std::shared_ptr<T>>& shown, const std::shared_ptr<T>& modal,
                   std::shared_ptr<View>& backdrop) {
    shown.erase(std::remove(shown.begin(), shown.end(), modal), shown.end());
    modal->removeFromSuperview();
    if (backdrop) {
        backdrop->removeFromSuperview();
        backdrop.reset();
    }
}

} // namespace ui
