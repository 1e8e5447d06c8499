#pragma once

// The one command interface of the player: every control view, the gesture layer, the push-to-TV process and
// the player container command the player controller through it, each holding the controller weakly as its
// `playControlDelegate`. Every command is optional: the default body is what "not implemented" means (nothing
// happens), so a sender may send any command to any delegate.
//
// Times travel as seconds; the seek command carries whole seconds, truncated toward zero by the sender.
// Thread: main thread only; commands run inside the sender's call.

#include "platform/uikit/Geometry.h"

#include <memory>

class VideoModel;

class NQPlayControlDelegate {
public:
    virtual ~NQPlayControlDelegate() = default;

    // Keep the controls up (Begin) and let them hide again after the gesture layer's delay (End).
    virtual void NQPlayControlBegin() {}
    virtual void NQPlayControlEnd() {}

    // Playback.
    virtual void NQPlayControlPlay() {}
    virtual void NQPlayControlPause() {}
    virtual void NQPlayControlChangePlaybacktime(int /*seconds*/) {}
    // A horizontal pan over the picture: true when the finger moved left.
    virtual void NQPlayControlHorizonPanGestureMoved(bool /*towardsLeft*/) {}
    virtual void NQPlayControlHorizonPanGestureEnded() {}
    virtual void NQPlayControlSwitchCodeType(int /*codeRate*/) {}
    virtual void NQPlayControlSwitchScalePlayerStyle(int /*percent*/, int /*playerStyle*/) {}
    virtual void NQPlayControlSwitchPlayerScalingMode() {}
    // 1 full screen, 0 half screen.
    virtual void NQPlayControlSwitchPlayerStyle(int /*style*/) {}
    // Lays the player out in the rectangle (the container's drag towards the floating window).
    virtual void NQPlayControlRefreshLout(const ui::Rect& /*rect*/) {}
    virtual void NQPlayControlScreenLocked(bool /*locked*/) {}
    virtual void NQPlayControlExit() {}
    // The ad bars: skip the front ad; back from a player that has no container.
    virtual void NQPlayControlSkipAd() {}
    virtual void NQPlayControlBackClicked() {}
    virtual void NQPlayControlRetry() {}
    virtual void NQPlayControlPlayNextEpisode() {}

    // Episodes.
    virtual void NQPlayControlSelectEpisodeWithPlayerStyle(const std::shared_ptr<VideoModel>& /*video*/,
                                                           int /*playerStyle*/) {}
    virtual void NQPlayControlSwitchEpisodePage(int /*page*/) {}
    // 0 none, 1 play, 2 download.
    virtual void NQPlayControlSwitchEpisodeType(int /*episodeType*/) {}
    virtual void NQPlayControlSwitchDownloadCodeType(int /*codeRate*/) {}
    virtual void NQPlayControlGotoDownload() {}
    virtual void NQPlayControlDownloadVideo() {}

    // Favourites and sharing.
    virtual void NQPlayControlFavoriteZAze() {}
    virtual void NQPlayControlFavorite() {}
    virtual void NQPlayControlShareZAze() {}
    virtual void NQPlayControlShare(int /*platform*/) {}

    // Push to TV.
    virtual void NQPlayControlPushToTvPlay() {}
    virtual void NQPlayControlPushToTvDownload() {}
    virtual void NQPlayControlMegaTVInfo() {}
    virtual void NQPlayControlLoginToTv() {}
    virtual void NQPlayControlJumpToUserInfo() {}

    // Login, payment and previews.
    virtual void NQPlayControlLogin() {}
    virtual void NQPlayControlPay(int /*unused*/) {}
    virtual void NQPlayControlUseVoucher() {}
    virtual void NQPlayControlFinishVipPreView(int /*trialState*/) {}
};
