#include "demo/src/SeriesRoutes.h"

#include "demo/src/PlayRoutes.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace demo {

namespace {

constexpr int kPageSize = 60;

// A value of the query, or of the "/key/value" segments of a ".mindex.html" path.
std::string valueOf(const Request& request, const std::string& key) {
    if (request.hasParam(key))
        return request.param(key);
    std::string_view path = request.path;
    constexpr std::string_view kPrefix = "/android/", kSuffix = ".mindex.html";
    if (!ns::hasPrefix(path, kPrefix) || !ns::hasSuffix(path, kSuffix))
        return "";
    path = path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    const std::vector<std::string> parts = ns::split(std::string(path), "/");
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i] == key)
            return parts[i + 1];
    }
    return "";
}

void answerBody(Response& response, const ns::Value& body, const std::string& status = "1") {
    const std::string text = ns::JSONSerialization::write(body).value_or("{}");
    const ns::Value header = ns::Value::dictionaryOf({{"status", status}, {"markid", ns::md5Hex(text)}});
    response.setJSON("{\"header\":" + ns::JSONSerialization::write(header).value_or("{}") + ",\"body\":" + text + "}");
}

// The episode number of a series video id; 0 for any other id.
int episodeOf(const std::string& vid) {
    if (vid.size() != 6 || vid.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int episode = std::atoi(vid.c_str()) - SeriesRoutes::kFirstVideo + 1;
    return episode >= 1 && episode <= SeriesRoutes::kSeriesEpisodes ? episode : 0;
}

ns::Value pictures(const std::string& base, const std::string& name) {
    const std::string url = base + "/posters/" + name + ".png?w=300&h=300";
    return ns::Value::dictionaryOf({{"300*300", url}, {"400*300", url}, {"200*150", url}, {"150*200", url}});
}

ns::Value videoBody(const std::string& base, int episode) {
    const std::string vid = std::to_string(SeriesRoutes::kFirstVideo + episode - 1);
    return ns::Value::dictionaryOf(
        {{"id", vid},
         {"cid", "2"},
         {"nameCn", std::string(SeriesRoutes::kSeriesName) + " 第" + std::to_string(episode) + "集"},
         {"type", "3"},
         {"at", "1"},
         {"mid", "s" + vid},
         {"duration", "120"},
         {"btime", "0"},
         {"etime", "0"},
         {"episode", std::to_string(episode)},
         {"play", "1"},
         {"jump", "0"},
         {"pay", "0"},
         {"download", "1"},
         {"picAll", pictures(base, "v" + vid)},
         {"brList", ns::Value::arrayOf({"mp4_350", "mp4_1000", "mp4_1300"})},
         {"pid", SeriesRoutes::kSeriesAlbum}});
}

ns::Value albumBody(const std::string& base) {
    const std::string total = std::to_string(SeriesRoutes::kSeriesEpisodes);
    return ns::Value::dictionaryOf({{"id", SeriesRoutes::kSeriesAlbum},
                                    {"nameCn", SeriesRoutes::kSeriesName},
                                    {"subTitle", "演示长剧"},
                                    {"picCollections", pictures(base, std::string("a") + SeriesRoutes::kSeriesAlbum)},
                                    {"cid", "2"},
                                    {"type", "1"},
                                    {"at", "1"},
                                    {"episode", total},
                                    {"nowEpisodes", total},
                                    {"platformVideoNum", total},
                                    {"isEnd", "1"},
                                    {"play", "1"},
                                    {"jump", "0"},
                                    {"pay", "0"},
                                    {"style", "1"}});
}

void answerAlbum(const std::string& base, const std::string& vid, const std::string& b, Response& response) {
    int page = 0;
    if (const int episode = episodeOf(vid)) {
        page = (episode - 1) / kPageSize;
    } else {
        const long asked = std::atol(b.c_str());
        const long pages = (SeriesRoutes::kSeriesEpisodes + kPageSize - 1) / kPageSize;
        page = asked > 1 && asked <= pages ? static_cast<int>(asked - 1) : 0;
    }
    ns::Value list = ns::Value::emptyArray();
    for (int episode = page * kPageSize + 1;
         episode <= SeriesRoutes::kSeriesEpisodes && episode <= (page + 1) * kPageSize; ++episode)
        list.append(videoBody(base, episode));
    const ns::Value videoList = ns::Value::dictionaryOf({{"videoInfo", list}, {"pagenum", std::to_string(page + 1)}});
    answerBody(response, ns::Value::dictionaryOf({{"album", albumBody(base)}, {"videoList", videoList}}));
}

// Every definition's four addresses go through the play routes' dispatch to the series clip.
void answerStreamFiles(const std::string& base, const std::string& salt, const Request& request, Response& response) {
    const std::string mmsid = valueOf(request, "mmsid"), tm = valueOf(request, "tm"), key = valueOf(request, "key");
    if (tm.empty() || key.empty() || ns::md5Hex(mmsid + "," + tm + "," + salt) != key) {
        response.setJSON(R"({"error": "signature refused"})", 403);
        return;
    }
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (std::llabs(std::atoll(tm.c_str()) - now) > PlayRoutes::kMaxClockSkew) {
        answerBody(response, ns::Value::emptyDictionary(), "5");
        return;
    }
    ns::Value infos = ns::Value::emptyDictionary();
    for (const char* stream : {"mp4_350", "mp4_1000", "mp4_1300"}) {
        ns::Value file = ns::Value::dictionaryOf({{"filesize", "1"}, {"storePath", std::string("/demo/") + stream}});
        int n = 0;
        for (const char* slot : {"mainUrl", "backUrl0", "backUrl1", "backUrl2"})
            file.set(slot, base + "/play/dispatch/ok?file=" + ns::escapeUnreserved(SeriesRoutes::kSeriesMedia) +
                               "&st=" + std::to_string(now) + "&n=" + std::to_string(n++));
        infos.set(stream, file);
    }
    answerBody(response, ns::Value::dictionaryOf({{"videofile", ns::Value::dictionaryOf({{"infos", infos}})}}));
}

} // namespace

void SeriesRoutes::install(DemoService& service, std::string streamFileSalt) {
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute(
        "*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
        [owner, salt = std::move(streamFileSalt)](const Request& request, Response& response) {
            const std::string mod = valueOf(request, "mod"), ctl = valueOf(request, "ctl"), id = valueOf(request, "id");
            if (mod == "mob" && ctl == "albumvlist" && id == kSeriesAlbum) {
                answerAlbum(owner->baseURL(), valueOf(request, "vid"), valueOf(request, "b"), response);
            } else if (mod == "minfo" && ctl == "videofile" && valueOf(request, "mmsid").rfind('s', 0) == 0 &&
                       episodeOf(valueOf(request, "mmsid").substr(1)) != 0) {
                answerStreamFiles(owner->baseURL(), salt, request, response);
            } else if (mod == "mob" && ctl == "video" && episodeOf(id) != 0) {
                answerBody(response, videoBody(owner->baseURL(), episodeOf(id)));
            } else {
                response.passOn = true;
            }
        });
}

} // namespace demo
