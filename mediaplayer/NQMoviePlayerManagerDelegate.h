#pragma once

// What the player facade reports to its owner (the player screen). Every method is optional: the defaults do
// nothing, which is what "not implemented" means here. Every call comes on the main thread, also for events
// the software back-end raised on its own threads. No call arrives for a back-end the facade no longer holds
// (a released one), so an owner that releases the facade on the first finish never sees a second one.

class NQMoviePlayerManagerDelegate {
public:
    virtual ~NQMoviePlayerManagerDelegate() = default;

    // The back-end can play: the owner puts viewVideo() on screen and calls play(). Once per facade.
    virtual void NQMoviePlayerPrepared() {}
    // The system player's playback state moved (read it with playbackState()).
    virtual void NQMoviePlayerPlayBackDidChange() {}
    // The duration is known (system player), or the video size is known and the picture laid out (software).
    virtual void NQMovieDurationAvailable() {}
    // Playback ended; error is true only for a playback error (not for the end of the film or a stop).
    virtual void NQMoviePlayerPlayBackDidFinish(bool /*error*/) {}
    virtual void NQMoviePlayerIsAirPlayVideoActiveDidChange(bool /*active*/) {}
    // The system output volume changed; also once right after prepareToPlay().
    virtual void NQMoviePlayerVolumeDidChange() {}
};
