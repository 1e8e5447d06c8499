#include "Player/code/PlayerControls/NQPlayerBackStep.h"

#include "Player/code/AppShell/Base/ViewControllerNavManager.h"
#include "Player/code/PlayerControls/NQPlayControlDelegate.h"

void playerBackFromFullScreen(const std::function<int()>& initialStyle,
                              const std::shared_ptr<NQPlayControlDelegate>& delegate, bool animatedClose) {
    if (initialStyle && initialStyle() == 1) {
        if (const auto& dismiss = ViewControllerNavManager::targets().dismissPlayer)
            dismiss(animatedClose);
        return;
    }
    if (delegate)
        delegate->NQPlayControlSwitchPlayerStyle(0);
}
