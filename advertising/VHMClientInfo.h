#pragma once

// The ad client's records of who asks for ads and what is being played. The ad chain fills them and hands them
// to every request; the request URL, the trackers and the ad statistics read them.
//
// Thread: filled on the main thread before a request; read on the request's queue afterwards. The player is asked on
// the main thread only: its times are the main thread's.

#include <memory>
#include <optional>
#include <string>

// While an ad shows, the client asks the player it plays in where playback is (its reporting of quartiles and
// ends reads these times).
class VHMPlayerStatusDelegate {
public:
    virtual ~VHMPlayerStatusDelegate() = default;
    // Seconds into the ad now playing.
    virtual double adCurrentTime() = 0;
    // The player's current time (film time: negative while merged ads play).
    virtual double videoCurrentTime() = 0;
};

// Who is asking.
struct VHMBasicClientInfo {
    std::string userUniqueId; // the device identifier: cuid of requests and trackers
    std::string p1, p2, p3;   // platform codes, copied into the statistics
    int deviceType = 1;       // 1 tablet, 0 phone
    std::string macAddr;
    std::string uid; // the logged-in user
    std::string ch;
    std::string pcode; // the product code: chooses the zot-id table
    std::string pv;    // the app's version
    bool isDisableAd = false;
    bool isVIP = false;
};

// What is being played.
class VHMClientInfo : public VHMBasicClientInfo {
public:
    std::string cid;
    std::string mmsid;
    std::string pid;
    std::string vid;
    double videoDuration = 0; // seconds
    std::string userPlayVideoId;
    std::string sid;
    std::string streamURL; // set while a live channel plays
    std::string streamId;
    std::string py;
    int tempRequestCPType = 0; // cue-point type of the ad last parsed with this record

    // 1 live, 0 on demand.
    int checkPlayType() const { return streamURL.empty() ? 0 : 1; }

    void setPlayerStatusDelegate(std::weak_ptr<VHMPlayerStatusDelegate> delegate) {
        playerStatusDelegate_ = std::move(delegate);
    }
    std::shared_ptr<VHMPlayerStatusDelegate> playerStatusDelegate() const { return playerStatusDelegate_.lock(); }
    // Milliseconds into the film, or none without a player. Main thread.
    std::optional<double> filmTime() const {
        const auto delegate = playerStatusDelegate();
        return delegate ? std::optional<double>(delegate->videoCurrentTime() * 1000) : std::nullopt;
    }

private:
    std::weak_ptr<VHMPlayerStatusDelegate> playerStatusDelegate_;
};
