#pragma once

// What one play process is playing now: the video, start position, code rate, kind of source and the chain of
// addresses from the request to the address handed to the player. Owned by its NQPlayProcess for the process's
// whole life and replaced field by field as the stages advance; others read it through `playingInfo()`.
// A plain value holder: setters do no checking.
//
// playStatus (kind of source): -1 online, not resolved yet; 0 finished download; 1 live address (unsigned);
// 2 online video resolved to a stream address; 3 online request played from a finished download (local copy);
// 4 imported file for the own software engine; 5 imported file for the system movie player; 6 live stream to
// be signed. 0, 3, 4 and 5 are local.
//
// Threads: main thread. `scale`, `streamCode` and `tm` are also set by the player screen.

#include "platform/foundation/URL.h"
#include "service/NQJSONModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VideoModel;

class NQPlayingInfo {
public:
    static constexpr int kStatusOnline = -1;
    static constexpr int kStatusDownloaded = 0;
    static constexpr int kStatusLiving = 1;
    static constexpr int kStatusOnlineResolved = 2;
    static constexpr int kStatusLocalCopy = 3;
    static constexpr int kStatusImportedOwnEngine = 4;
    static constexpr int kStatusImportedSystemPlayer = 5;
    static constexpr int kStatusLivingSigned = 6;

    // vid nil, video nil, offset -1, videoIndex 0, episode 0, videoCodeType the default play code rate of the
    // settings, addresses nil, playStatus -1, adPlayUrls, streamCode, tm nil, scale 100.
    void reset();
    // YES when vid is not blank and not "0".
    bool isVidValid() const;
    // 1 (the own software engine) for playStatus 4, else 0 (the system movie player).
    int getPlayerType() const;

    const OptionalText& vid() const { return vid_; }
    void setVid(OptionalText v) { vid_ = std::move(v); }
    const std::shared_ptr<VideoModel>& video() const { return video_; }
    void setVideo(std::shared_ptr<VideoModel> v) { video_ = std::move(v); }
    int offset() const { return offset_; }
    void setOffset(int v) { offset_ = v; }
    int episode() const { return episode_; }
    void setEpisode(int v) { episode_ = v; }
    int videoIndex() const { return videoIndex_; }
    void setVideoIndex(int v) { videoIndex_ = v; }
    int videoCodeType() const { return videoCodeType_; }
    void setVideoCodeType(int v) { videoCodeType_ = v; }
    const OptionalText& ddUrl() const { return ddUrl_; }
    void setDdUrl(OptionalText v) { ddUrl_ = std::move(v); }
    const OptionalText& originalUrl() const { return originalUrl_; }
    void setOriginalUrl(OptionalText v) { originalUrl_ = std::move(v); }
    const std::optional<ns::URL>& playUrl() const { return playUrl_; }
    void setPlayUrl(std::optional<ns::URL> v) { playUrl_ = std::move(v); }
    int playStatus() const { return playStatus_; }
    void setPlayStatus(int v) { playStatus_ = v; }
    const std::optional<std::vector<std::string>>& adPlayUrls() const { return adPlayUrls_; }
    void setAdPlayUrls(std::optional<std::vector<std::string>> v) { adPlayUrls_ = std::move(v); }
    const OptionalText& streamCode() const { return streamCode_; }
    void setStreamCode(OptionalText v) { streamCode_ = std::move(v); }
    const OptionalText& tm() const { return tm_; }
    void setTm(OptionalText v) { tm_ = std::move(v); }
    float scale() const { return scale_; }
    void setScale(float v) { scale_ = v; }

private:
    OptionalText vid_;
    std::shared_ptr<VideoModel> video_;
    int offset_ = -1;
    int episode_ = 0;
    int videoIndex_ = 0;
    int videoCodeType_ = 0;
    OptionalText ddUrl_;
    OptionalText originalUrl_;
    std::optional<ns::URL> playUrl_;
    int playStatus_ = kStatusOnline;
    std::optional<std::vector<std::string>> adPlayUrls_;
    OptionalText streamCode_;
    OptionalText tm_;
    float scale_ = 100.0f;
};
