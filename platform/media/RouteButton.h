#pragma once

// media::RouteButton: the output-route (AirPlay) button inside a volume view. There are no other routes here,
// so it stays transparent (alpha 0) unless someone shows it; its alpha is observable because the player's bar
// follows it to learn whether a route is available.
//
// Thread: main thread only; alphaObservable() observers run inside setAlpha().

#include "platform/foundation/Observable.h"
#include "platform/uikit/Button.h"

namespace media {

class RouteButton : public ui::Button {
public:
    RouteButton();
    std::string className() const override { return "MPButton"; }
    void setAlpha(double alpha) override;
    ns::Observable<double>& alphaObservable() { return alpha_; }

private:
    ns::Observable<double> alpha_{0.0};
};

} // namespace media
