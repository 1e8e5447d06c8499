#pragma once

// The ad client's record of one ad: while the ad shows, the client asks the player it plays in where playback
// is (its reporting of quartiles and ends reads these times).
//
// Thread: main thread.

#include <memory>

class VHMPlayerStatusDelegate {
public:
    virtual ~VHMPlayerStatusDelegate() = default;
    // Seconds into the ad now playing.
    virtual double adCurrentTime() = 0;
    // The player's current time (film time: negative while merged ads play).
    virtual double videoCurrentTime() = 0;
};

class VHMClientInfo {
public:
    void setPlayerStatusDelegate(std::weak_ptr<VHMPlayerStatusDelegate> delegate) {
        playerStatusDelegate_ = std::move(delegate);
    }
    std::shared_ptr<VHMPlayerStatusDelegate> playerStatusDelegate() const { return playerStatusDelegate_.lock(); }

private:
    std::weak_ptr<VHMPlayerStatusDelegate> playerStatusDelegate_;
};
