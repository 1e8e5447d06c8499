#pragma once

// The back button of the full-screen bars (the top bar and the ad bar): a player opened full screen closes, one
// opened in half screen goes back to half screen. Main thread.

#include <functional>
#include <memory>

class NQPlayControlDelegate;

void playerBackFromFullScreen(const std::function<int()>& initialStyle,
                              const std::shared_ptr<NQPlayControlDelegate>& delegate, bool animatedClose);
