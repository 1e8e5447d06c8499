/*
 * Gives the window's back key to the player while its container is in a window, visible and not
 * floating; the handler returns false to leave the key to the page.
 */
#include "app/PlayerBackKey.h"

#include "Player/code/PlayerControls/NQPlayerBackStep.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "platform/host/WindowInput.h"

void installPlayerBackKey() {
    host::setBackHandler([] {
        const auto container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
        // The floating window covers little: back then belongs to the page under it.
        if (!container || !container->window() || container->isHidden() || container->isFloating())
            return false;
        // Style 1 takes the full-screen step; other styles, or a delegate of another class, use
        // the tool bar's action.
        const auto delegate = container->playControlDelegate();
        const auto controller = std::dynamic_pointer_cast<NQMoviePlayerViewController>(delegate);
        if (controller && controller->playerStyle() == 1)
            playerBackFromFullScreen([] { return NQPopMoviePlayerView::getInitialPlayerStyle(); }, delegate, true);
        else
            container->playerToolBarActionSelected(1, false); // the half-screen tool bar's back
        return true;
    });
}
