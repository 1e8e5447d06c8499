/*
 * Builds a video from its JSON record and answers what can be played or downloaded. The play,
 * download and bitrate answers rest on brList, which turns stream names into codes 1-3 anew on
 * each call, so setters take effect at once. Download-state questions fetch the current record
 * through the process-wide lookup each time, so two in a row may differ.
 */
#include "service/VideoModel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Strings.h"
#include "service/ModelFieldReaders.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace {

using OptionalTexts = VideoModel::OptionalTexts;

std::mutex gSharedLock;
VideoModel::DownloadRecordLookup gDownloadLookup;           // guarded by gSharedLock
std::string gWebSiteHost = VideoModel::kDefaultWebSiteHost; // guarded by gSharedLock

using modelfields::blank;
using modelfields::intOf;
using modelfields::readFlag;
using modelfields::readInt;
using modelfields::readTexts;

} // namespace

void VideoModel::setDownloadRecordLookup(DownloadRecordLookup lookup) {
    std::lock_guard lock(gSharedLock);
    // A question that has already copied the old lookup finishes with it.
    gDownloadLookup = std::move(lookup);
}

std::string VideoModel::webSiteHost() {
    std::lock_guard lock(gSharedLock);
    // Returned as a copy made under the lock, so a caller never reads a string another thread is
    // replacing.
    return gWebSiteHost;
}

void VideoModel::setWebSiteHost(std::string host) {
    std::lock_guard lock(gSharedLock);
    gWebSiteHost = std::move(host);
}

void VideoModel::setTypeWithNSString(const std::string& text) {
    int value = ns::intValue(text);
    if (value >= 1 && value <= 3) {
        type_ = value;
    }
}

bool VideoModel::readJSON(Reader& reader) {
    if (!reader.text("id", id_, false) || !reader.text("cid", cid_, false) || !reader.text("nameCn", nameCn_, false)) {
        return false;
    }
    // The callback passes its string through setTypeWithNSString, so "7" leaves type_ as it was, 0
    // in a new model.
    if (!readInt(reader, "type", type_, [this](const std::string& s) { setTypeWithNSString(s); })) {
        return false;
    }
    return reader.text("btime", btime_, true) && reader.text("etime", etime_, true) &&
           reader.text("duration", duration_, true) && reader.text("mid", mid_, false) &&
           reader.text("episode", episode_, true) && reader.text("porder", porder_, true) &&
           readFlag(reader, "play", play_) && readFlag(reader, "jump", jump_) && readFlag(reader, "pay", pay_) &&
           readFlag(reader, "download", download_) && reader.model("picAll", picCollections_, false) &&
           readTexts(reader, "controlAreas", controlAreas_, true,
                     [](const std::string& s) { return ns::split(s, ","); }) &&
           reader.text("disableType", disableType_, true) && readTexts(reader, "brList", brList_, false) &&
           reader.text("videoType", videoType_, true) && reader.text("pid", pid_, true);
}

int VideoModel::episode() const {
    return intOf(episode_);
}

int VideoModel::porder() const {
    return intOf(porder_);
}

int VideoModel::btime() const {
    return intOf(btime_);
}

int VideoModel::etime() const {
    return intOf(etime_);
}

int VideoModel::duration() const {
    return intOf(duration_);
}

std::optional<std::vector<int>> VideoModel::brList() const {
    if (!brList_ || brList_->empty()) {
        return std::nullopt;
    }
    std::vector<int> codes;
    // Walking the codes rather than the names gives ascending order without duplicates:
    // ["mp4_1300", "mp4_350"] becomes [1, 3]. validBitrate relies on this order, and unknown names
    // drop out.
    for (int code = 1; code <= 3; ++code) {
        std::string name = "mp4_" + std::to_string(formatBitrateValue(code));
        if (std::find(brList_->begin(), brList_->end(), name) != brList_->end()) {
            codes.push_back(code);
        }
    }
    return codes;
}

OptionalText VideoModel::icon() const {
    if (!picCollections_) {
        return std::nullopt;
    }
    if (!blank(picCollections_->pic300_300())) {
        return picCollections_->pic300_300();
    }
    if (!blank(picCollections_->pic200_150())) {
        return picCollections_->pic200_150();
    }
    // The last size is not tested, so the result can be blank as well as nil.
    return picCollections_->pic120_90();
}

bool VideoModel::isMainVideo() const {
    // An absent videoType_ compares unequal to the text, so it reads as not the main feature.
    return videoType_ == "0001";
}

bool VideoModel::isPlaySupported() const {
    auto codes = brList();
    return play_ && codes && !codes->empty();
}

bool VideoModel::isDownloadSupported() const {
    auto codes = brList();
    // pay_ splits this from isDownloadDisabledByVIP: with a known stream offered and download_
    // set, exactly one of the two is true.
    return download_ && codes && !codes->empty() && !pay_;
}

bool VideoModel::isDownloadDisabledByVIP() const {
    auto codes = brList();
    return download_ && codes && !codes->empty() && pay_;
}

std::string VideoModel::getJumpOutPlayUrl() const {
    return "http://" + webSiteHost() + "/ptv/vplay/" + id_.value_or("") + ".html";
}

std::optional<int> VideoModel::downloadStatusCode() const {
    // mid_ acts as a gate although the lookup is keyed by id_.
    if (blank(mid_) || !id_) {
        return std::nullopt;
    }
    DownloadRecordLookup lookup;
    {
        std::lock_guard lock(gSharedLock);
        // Copied under the lock and called after it is released: gSharedLock is not recursive, so
        // a lookup that came back to webSiteHost would otherwise deadlock.
        lookup = gDownloadLookup;
    }
    if (!lookup) {
        return std::nullopt;
    }
    DownloadRecord found = lookup(*id_);
    if (!found.record) {
        return std::nullopt;
    }
    return ns::intValue(found.downloadStatus);
}

bool VideoModel::isAlreadyDownloaded() const {
    // Any record counts, a paused or failed one included; isAlreadyDownloadComplete tests for the
    // finished state.
    return downloadStatusCode().has_value();
}

bool VideoModel::isAlreadyDownloading() const {
    auto status = downloadStatusCode();
    return status && (*status == 1 || *status == 16);
}

bool VideoModel::isDownloadPause() const {
    auto status = downloadStatusCode();
    return status && (*status == 2 || *status == 8);
}

bool VideoModel::isAlreadyDownloadComplete() const {
    return downloadStatusCode() == 4;
}

std::shared_ptr<NQDownloadCommand> VideoModel::getDBDownloadedInfo() const {
    // Needs no media id, so it can return a record while isAlreadyDownloaded says false.
    if (blank(id_)) {
        return nullptr;
    }
    DownloadRecordLookup lookup;
    {
        std::lock_guard lock(gSharedLock);
        lookup = gDownloadLookup;
    }
    return lookup ? lookup(*id_).record : nullptr;
}

int VideoModel::validBitrate(int defaultCode) const {
    auto codes = brList();
    if (!codes || codes->empty()) {
        return 0;
    }
    if (std::find(codes->begin(), codes->end(), defaultCode) != codes->end()) {
        return defaultCode;
    }
    // brList is ascending, so the last entry is the highest: [1, 2] with default 3 gives 2, and
    // [3] with default 1 gives 3.
    return codes->back();
}

int VideoModel::getValidPlayBitrate() const {
    return validBitrate(SettingManager::getDefaultBitrateOfPlay());
}

int VideoModel::getValidDownloadBitrate() const {
    return validBitrate(SettingManager::getDefaultBitrateOfDownload());
}
