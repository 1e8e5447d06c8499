/*
 * Cuts the path out of a stored address, tests whether a string starts as a web address, copies a
 * download row into the record the resolvers read, and sends the signed request for a stream's
 * file list. The four functions do not call one another. Only the request is asynchronous: it
 * first waits for the server time, signs with it, and then answers through the caller's callbacks.
 */
#include "DownloadManager/DownloadAddresses.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/MovieInfo.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Strings.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/NQServerClock.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "service/VideoModel.h"

#include <regex>

namespace download_addresses {

namespace {} // namespace

std::string storePathOfAddress(const std::string& address) {
    const std::string scheme = "http://";
    const auto at = address.find(scheme);
    if (at == std::string::npos) {
        return "";
    }
    const auto slash = address.find('/', at + scheme.size());
    if (slash == std::string::npos) {
        return "";
    }
    const auto query = address.find('?', slash + 1);
    if (query == std::string::npos) {
        return "";
    }
    return address.substr(slash + 1, query - slash - 1);
}

bool isFileAddress(const std::string& url) {
    static const std::regex pattern(R"(https?://([\w-]+\.)+[\w-]+(/[\w\- ./?%&=]*)?)");
    return std::regex_search(url, pattern, std::regex_constants::match_continuous);
}

std::shared_ptr<MovieInfo> movieInfoOfRow(const NQDownloadCommand& row, const std::string& vid) {
    auto info = std::make_shared<MovieInfo>();
    // The album may be null; its fields are then left unset and the source type becomes "0".
    const auto& album = row.movieDetailModel;
    info->setMovie_ID(album ? album->id() : std::nullopt);
    info->setIcon(row.icon);
    info->setIntro(album ? album->desc() : std::nullopt);
    info->setTitle(album ? album->nameCn() : std::nullopt);
    info->setDownload_url(row.download_url);
    info->setSourceType(album ? ns::format("%d", album->type()) : std::string("0"));
    info->setMmsID(row.videoModel ? row.videoModel->mid() : std::nullopt);
    info->setV_ID(vid);
    return info;
}

void requestStreamFileList(const std::string& mmsid, std::function<void(const ns::Value&)> body,
                           std::function<void()> failed, std::function<void()> expired) {
    // Offline, none of the callbacks runs, so a caller must not wait for one.
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    NQServerClock::shared()->getRoughSeverTimeStamp([mmsid, body = std::move(body), failed = std::move(failed),
                                                     expired = std::move(expired)](const std::string& tm) {
        const std::string salt = ServiceConfiguration::shared()->salt("streamFile");
        // The time that is hashed here must be the one sent as the last parameter below. A blank
        // time gives an empty key, and the request still goes out.
        const std::string key = isBlankString(tm) ? std::string() : md5(mmsid + "," + tm + "," + salt);
        NQDataModelEngine::refreshTaskWithUrlModule(
            URLModule::kStreamFile, {mmsid, "2", "no", key, tm}, false, "GET", ns::Value(),
            [body](const ns::Value& answer, const OptionalText&) { body(answer); }, failed, failed, expired,
            [failed](const std::optional<net::Error>&) { failed(); });
    });
}

} // namespace download_addresses
