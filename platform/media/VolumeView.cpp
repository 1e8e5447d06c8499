/*
 * Builds the volume view around a route button that it creates, adds as a subview and hides or
 * shows with its flag.
 */
#include "platform/media/VolumeView.h"

#include "platform/media/RouteButton.h"

namespace media {

VolumeView::VolumeView() : VolumeView(ui::Rect{}) {}

VolumeView::VolumeView(const ui::Rect& frame) : ui::View(frame), routeButton_(std::make_shared<RouteButton>()) {
    addSubview(routeButton_);
}

void VolumeView::setShowsRouteButton(bool shows) {
    showsRouteButton_ = shows;
    routeButton_->setHidden(!shows);
}

} // namespace media
