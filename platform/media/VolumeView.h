#pragma once

// media::VolumeView: the system volume view. It carries flags for its volume slider and route button, and one
// subview, a media::RouteButton (the only button among its subviews). Its slider is not drawn: pages that show
// the volume draw their own bar and talk to MusicPlayerController.
//
// Thread: main thread only.

#include "platform/uikit/View.h"

#include <memory>

namespace media {

class RouteButton;

class VolumeView : public ui::View {
public:
    VolumeView();
    explicit VolumeView(const ui::Rect& frame);
    std::string className() const override { return "MPVolumeView"; }

    bool showsVolumeSlider() const { return showsVolumeSlider_; }
    void setShowsVolumeSlider(bool shows) { showsVolumeSlider_ = shows; }
    bool showsRouteButton() const { return showsRouteButton_; }
    void setShowsRouteButton(bool shows);

    std::shared_ptr<RouteButton> routeButton() const { return routeButton_; }

private:
    std::shared_ptr<RouteButton> routeButton_;
    bool showsVolumeSlider_ = true;
    bool showsRouteButton_ = true;
};

} // namespace media
