/*
 * Keeps one page of videos, joins other pages to it and looks videos up by id or code type.
 * videoInfo_ may be absent: lookups then find nothing, and the joining methods create the list
 * when they have something to add. Joining copies shared pointers, so both pages refer to the same
 * VideoModel objects, and videos already present are not filtered out.
 */
#include "service/VideoListModel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"

#include <algorithm>
#include <cstdint>

namespace {

// Counted from 1 in the answer, from 0 here.
int zeroBased(const OptionalText& raw) {
    if (!raw || isBlankString(*raw)) {
        return -1;
    }
    const auto value = NQJSONModel::integerOfText(raw);
    // The range is checked before the cast to int, so "1" gives 0 and "0" gives -1.
    return value < 1 || value > INT32_MAX ? -1 : static_cast<int>(value - 1);
}

} // namespace

bool VideoListModel::readJSON(Reader& reader) {
    // Read into a local first, so videoInfo_ keeps its value when the list itself fails.
    std::vector<std::shared_ptr<VideoModel>> videos;
    if (!reader.models("videoInfo", videos, false, /*dropFailing=*/true)) {
        return false;
    }
    videoInfo_ = std::move(videos);
    return reader.text("pagenum", pagenum_, true) && reader.text("videoPosition", videoPosition_, true);
}

int VideoListModel::pagenum() const {
    return zeroBased(pagenum_);
}

int VideoListModel::videoPosition() const {
    return zeroBased(videoPosition_);
}

int VideoListModel::indexOfVideoWithVid(const std::string& vid) const {
    if (!videoInfo_) {
        return -1;
    }
    for (std::size_t i = 0; i < videoInfo_->size(); ++i) {
        const auto& video = (*videoInfo_)[i];
        if (video && video->id() && *video->id() == vid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::shared_ptr<VideoModel> VideoListModel::videoWithVid(const std::string& vid) const {
    const int index = indexOfVideoWithVid(vid);
    return index < 0 ? nullptr : (*videoInfo_)[static_cast<std::size_t>(index)];
}

void VideoListModel::insertAtFrontWithVideoList(const std::shared_ptr<VideoListModel>& other) {
    if (!other || !other->videoInfo_ || other->videoInfo_->empty()) {
        return;
    }
    // A copy first: the other page may be this one.
    const auto front = *other->videoInfo_;
    if (!videoInfo_) {
        videoInfo_.emplace();
    }
    // Putting [A, B] in front of [C] gives [A, B, C]: indexes taken earlier shift by front.size(),
    // while pagenum_ and videoPosition_ stay as they were.
    videoInfo_->insert(videoInfo_->begin(), front.begin(), front.end());
}

void VideoListModel::appendWithVideoList(const std::shared_ptr<VideoListModel>& other) {
    if (!other || !other->videoInfo_ || other->videoInfo_->empty()) {
        return;
    }
    // A vector's own range must not be inserted into itself; with the copy, [A, B] appended to
    // itself gives [A, B, A, B].
    const auto back = *other->videoInfo_;
    if (!videoInfo_) {
        videoInfo_.emplace();
    }
    videoInfo_->insert(videoInfo_->end(), back.begin(), back.end());
}

void VideoListModel::appendWithVideo(const std::shared_ptr<VideoModel>& video) {
    if (!video) {
        return;
    }
    if (!videoInfo_) {
        videoInfo_.emplace();
    }
    videoInfo_->push_back(video);
}

bool VideoListModel::isSupportedCodeType(int codeType) const {
    if (!videoInfo_) {
        return false;
    }
    return std::any_of(videoInfo_->begin(), videoInfo_->end(), [codeType](const auto& video) {
        const auto offered = video ? video->brList() : std::nullopt;
        return offered && std::find(offered->begin(), offered->end(), codeType) != offered->end();
    });
}

int VideoListModel::getSupportedCodeType() const {
    const int preferred = SettingManager::getDefaultBitrateOfDownload();
    if (preferred < 1 || preferred > 3 || isSupportedCodeType(preferred)) {
        return preferred;
    }
    // With default 2 and a list offering 1 and 3, the result is 3, even though it lies above the
    // default.
    for (int code : {3, 2, 1}) {
        if (isSupportedCodeType(code)) {
            return code;
        }
    }
    return preferred;
}
