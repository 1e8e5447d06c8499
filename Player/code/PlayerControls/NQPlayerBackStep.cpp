/*
 * Chooses the back action by the style the player was opened with: 1 dismisses it, while another
 * value or an empty callback asks the delegate for style 0.
 */
#include "Player/code/PlayerControls/NQPlayerBackStep.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"

void playerBackFromFullScreen(const std::function<int()>& initialStyle,
                              const std::shared_ptr<NQPlayControlDelegate>& delegate, bool animatedClose) {
    if (initialStyle && initialStyle() == 1) {
        if (const auto& dismiss = ViewControllerNavManager::targets().dismissPlayer) {
            dismiss(animatedClose);
        }
        return;
    }
    if (delegate) {
        delegate->NQPlayControlSwitchPlayerStyle(0);
    }
}
