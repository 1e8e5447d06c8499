#pragma once
// One video as the service describes it (an episode, a clip or a film): its ids, what it may do here (play, play
// only on the web site, download, paid), its pictures, the streams it offers and its skip points; and the
// answers the play process, the player, the detail page and the downloads ask of it.
//
// Code types are the three definitions 1, 2 and 3, offered as the streams "mp4_350", "mp4_1000" and "mp4_1300".
// Values that may be blank or odd stay raw texts (`__episode` from "episode") read through typed readings.
//
// The download-state questions ask the download table through the lookup the downloads subsystem installs;
// until one is installed no video has a download record.
//
// Threads: building and the questions run on any thread, one model at a time. The download lookup and the web
// site host are process-wide and may be set from any thread.
#include "service/NQJSONModel.h"
#include "service/PicCollectionModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQDownloadCommand; // one row of the download table (downloads subsystem)

class VideoModel : public NQJSONModel {
public:
    using OptionalTexts = std::optional<std::vector<std::string>>;

    // The download table as this model sees it: the first record of a video id and that record's status text
    // (1 downloading, 2 paused, 4 finished, 8 failed, 16 waiting). A null record means none.
    struct DownloadRecord {
        std::shared_ptr<NQDownloadCommand> record;
        std::string downloadStatus;
    };
    using DownloadRecordLookup = std::function<DownloadRecord(const std::string& videoId)>;
    static void setDownloadRecordLookup(DownloadRecordLookup lookup); // an empty function removes it

    // Host of the service's web site for getJumpOutPlayUrl.
    static constexpr const char* kDefaultWebSiteHost = "www.qiro.tv";
    static std::string webSiteHost();
    static void setWebSiteHost(std::string host);

    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    const OptionalText& cid() const { return cid_; }
    void setCid(OptionalText v) { cid_ = std::move(v); }
    const OptionalText& nameCn() const { return nameCn_; }
    void setNameCn(OptionalText v) { nameCn_ = std::move(v); }
    // 1 album, 3 video. A text other than "1", "2" or "3" (by integer value) leaves it as it was.
    int type() const { return type_; }
    void setType(int v) { type_ = v; }
    void setTypeWithNSString(const std::string& text);
    const OptionalText& __btime() const { return btime_; }
    void set__btime(OptionalText v) { btime_ = std::move(v); }
    const OptionalText& __etime() const { return etime_; }
    void set__etime(OptionalText v) { etime_ = std::move(v); }
    const OptionalText& __duration() const { return duration_; }
    void set__duration(OptionalText v) { duration_ = std::move(v); }
    // Media id: the id the video's streams are requested with.
    const OptionalText& mid() const { return mid_; }
    void setMid(OptionalText v) { mid_ = std::move(v); }
    const OptionalText& __episode() const { return episode_; }
    void set__episode(OptionalText v) { episode_ = std::move(v); }
    const OptionalText& __porder() const { return porder_; }
    void set__porder(OptionalText v) { porder_ = std::move(v); }
    bool play() const { return play_; }
    void setPlay(bool v) { play_ = v; }
    // Plays only on the service's web site.
    bool jump() const { return jump_; }
    void setJump(bool v) { jump_ = v; }
    bool pay() const { return pay_; }
    void setPay(bool v) { pay_ = v; }
    bool download() const { return download_; }
    void setDownload(bool v) { download_ = v; }
    const std::shared_ptr<PicCollectionModel>& picCollections() const { return picCollections_; }
    void setPicCollections(std::shared_ptr<PicCollectionModel> v) { picCollections_ = std::move(v); }
    // Country codes of the copyright rule; a text is split at every ",".
    const OptionalTexts& controlAreas() const { return controlAreas_; }
    void setControlAreas(OptionalTexts v) { controlAreas_ = std::move(v); }
    const OptionalText& disableType() const { return disableType_; }
    void setDisableType(OptionalText v) { disableType_ = std::move(v); }
    // Stream names as the answer gives them ("mp4_350").
    const OptionalTexts& __brList() const { return brList_; }
    void set__brList(OptionalTexts v) { brList_ = std::move(v); }
    // "0001" is the main feature.
    const OptionalText& videoType() const { return videoType_; }
    void setVideoType(OptionalText v) { videoType_ = std::move(v); }
    // Id of the album the video belongs to.
    const OptionalText& pid() const { return pid_; }
    void setPid(OptionalText v) { pid_ = std::move(v); }

    // Typed readings of the raw texts (integer values; 0 when absent).
    int episode() const;
    const OptionalText& episodeInfo() const { return episode_; }
    int porder() const;
    int btime() const;
    int etime() const;
    int duration() const;

    // The code types offered, ascending; nullopt when no stream name is given, empty when none is known.
    std::optional<std::vector<int>> brList() const;
    // pic300_300, else pic200_150, else pic120_90 (may be nil).
    OptionalText icon() const;
    bool isMainVideo() const;
    bool isPlaySupported() const;
    bool isDownloadSupported() const;
    // Download is allowed but the video is paid.
    bool isDownloadDisabledByVIP() const;
    std::string getJumpOutPlayUrl() const;

    // Download state of this video (NO for a video without a media id).
    bool isAlreadyDownloaded() const;
    bool isAlreadyDownloading() const; // downloading or waiting
    bool isDownloadPause() const;      // paused or failed
    bool isAlreadyDownloadComplete() const;
    // The download record of `id`; nullptr when `id` is blank or there is none.
    std::shared_ptr<NQDownloadCommand> getDBDownloadedInfo() const;

    // The code type to play or download: the settings' default when offered, else the highest offered; 0 when
    // none is offered.
    int getValidPlayBitrate() const;
    int getValidDownloadBitrate() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    std::optional<int> downloadStatusCode() const;
    int validBitrate(int defaultCode) const;

    OptionalText id_;
    OptionalText cid_;
    OptionalText nameCn_;
    int type_ = 0;
    OptionalText btime_;
    OptionalText etime_;
    OptionalText duration_;
    OptionalText mid_;
    OptionalText episode_;
    OptionalText porder_;
    bool play_ = false;
    bool jump_ = false;
    bool pay_ = false;
    bool download_ = false;
    std::shared_ptr<PicCollectionModel> picCollections_;
    OptionalTexts controlAreas_;
    OptionalText disableType_;
    OptionalTexts brList_;
    OptionalText videoType_;
    OptionalText pid_;
};
