#pragma once

// What the play process's concern files share: the request modules it talks to, the hooks installed from
// outside, and small readers of records and answers. Only the play process's own files include this.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/Error.h"
#include "service/NQJSONModel.h"
#include "service/NQUrlParser.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace playprocess {

inline constexpr int kFrontAdType = 1;
inline constexpr int kPauseAdType = 2;

// Installed from outside through NQPlayProcess's static setters; empty until then.
NQPlayProcess::DownloadedVideoLookup& downloadedVideoLookup();
std::function<int()>& initialPlayerStyleLookup();

inline bool isBlank(const OptionalText& text) {
    return !text || isBlankString(*text);
}

inline bool isLocalStatus(int status) {
    return status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy ||
           status == NQPlayingInfo::kStatusImportedOwnEngine || status == NQPlayingInfo::kStatusImportedSystemPlayer;
}

// A finished download or a local copy of one.
inline bool isOfflineStatus(int status) {
    return status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy;
}

inline double now() {
    return ns::Date::now().timeIntervalSince1970();
}

inline bool networkUsable() {
    return NetworkReachability::connectedToNetworkWithAuditStatus();
}

inline std::optional<ns::URL> fileURLOf(const OptionalText& path) {
    if (isBlank(path)) {
        return std::nullopt;
    }
    return ns::URL::fileURL(*path);
}

// The position in the album of the video at `index` of page `page`. Pages and totals come from answers, which
// may name ones no int position holds: the position stays below INT_MAX, so one more is still an int.
inline int positionInAlbum(int index, int page) {
    const std::int64_t position = std::int64_t{index} + std::int64_t{page} * NQPlayProcess::kPageSize;
    return static_cast<int>(std::clamp<std::int64_t>(position, INT_MIN, INT_MAX - 1));
}

// An address from an answer as a stream to play: only http and https addresses, never a local file or a script.
inline std::optional<ns::URL> webURLOf(const OptionalText& address) {
    if (!address || !NQUrlParser::isWebAddress(*address)) {
        return std::nullopt;
    }
    return ns::URL::parse(*address);
}

// A text of a JSON value as the answers give it: texts as they are, numbers as decimal text.
inline std::string textOf(const ns::Value& value) {
    if (value.isText()) {
        return value.text();
    }
    if (value.isInteger()) {
        return std::to_string(value.integerValue());
    }
    if (value.isDouble()) {
        return std::to_string(static_cast<long long>(value.doubleValue()));
    }
    return {};
}

inline std::string textOf(const OptionalText& text) {
    return text.value_or(std::string());
}

// The videos of a loaded page; empty without one.
inline std::vector<std::shared_ptr<VideoModel>> videosOf(const std::shared_ptr<VideoListModel>& list) {
    return list && list->videoInfo() ? *list->videoInfo() : std::vector<std::shared_ptr<VideoModel>>();
}

// Cached requests may answer twice (the stored answer, then a different fresh one): only the first call runs
// the block.
inline std::function<void()> onlyOnce(std::function<void()> block) {
    auto called = std::make_shared<bool>(false);
    return [called, block = std::move(block)] {
        if (!*called) {
            *called = true;
            block();
        }
    };
}

// The call, when the run that sent a request is still current as its answer arrives.
inline std::function<void()> whileCurrent(std::function<bool()> isCurrent, std::function<void()> call) {
    return [isCurrent = std::move(isCurrent), call = std::move(call)] {
        if (isCurrent()) {
            call();
        }
    };
}

inline bool wasCancelled(const std::optional<net::Error>& error) {
    return error && error->isCancelled();
}

} // namespace playprocess
