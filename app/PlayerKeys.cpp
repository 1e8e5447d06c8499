#include "app/PlayerKeys.h"

#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayControlBottomViewZAze.h"
#include "Player/code/PlayerControls/NQPlayerToolBar.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "platform/host/WindowInput.h"
#include "platform/uikit/Button.h"

#include <algorithm>
#include <memory>

namespace {

// One press of up or down: a tenth of the bar.
constexpr float kVolumeKeyStep = 0.1f;

// The player on screen over the page. The floating window covers little: keys then belong to the page under it.
std::shared_ptr<NQPopMoviePlayerView> coveringPlayer() {
    auto container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
    if (!container || !container->window() || container->isHidden() || container->isFloating()) {
        return nullptr;
    }
    return container;
}

// The button as a tap would press it: only while it is on screen and enabled.
bool press(const std::shared_ptr<ui::Button>& button) {
    if (!button || !button->window() || !button->isEnabled()) {
        return false;
    }
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    return true;
}

bool playerKey(ui::Key key) {
    const auto container = coveringPlayer();
    const auto controller =
        container ? std::dynamic_pointer_cast<NQMoviePlayerViewController>(container->playControlDelegate()) : nullptr;
    if (!controller) {
        return false;
    }
    const auto& bar = controller->viewBottomPlayControl();
    switch (key) {
    case ui::Key::Space: {
        if (controller->playerStyle() == 1) {
            return bar && press(bar->btnPlay());
        }
        const auto& panel = controller->viewBehindPlayControl();
        return panel && panel->toolBarView() && press(panel->toolBarView()->playButton());
    }
    case ui::Key::Left:
    case ui::Key::Right:
        if (!bar) {
            return false;
        }
        // One step of the seek swipe, ended at once: the film moves to where the bar's knob went.
        controller->NQPlayControlHorizonPanGestureMoved(key == ui::Key::Left);
        controller->NQPlayControlHorizonPanGestureEnded();
        break;
    case ui::Key::Up:
    case ui::Key::Down: {
        if (!bar || !bar->volumeBar()) {
            return false;
        }
        const auto& volume = bar->volumeBar();
        const float step = key == ui::Key::Up ? kVolumeKeyStep : -kVolumeKeyStep;
        volume->setVolume(std::clamp(volume->volume() + step, 0.0f, 1.0f));
        bar->changeVolumeWithPoint(volume.get(), {}); // the bar's report, as a finger's step makes it
        break;
    }
    default:
        return false;
    }
    // What the key changed shows on the controls, as after a touch.
    if (const auto& layer = controller->viewPlayControl(); layer && controller->playerStyle() == 1) {
        layer->setControlIsHidden(false);
    }
    return true;
}

} // namespace

void installPlayerKeys() {
    host::setKeyHandler(playerKey);
}
