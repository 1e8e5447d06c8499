#include "demo/src/PlayRoutes.h"

#include "demo/src/ActionRoutes.h"
#include "demo/src/CatalogueRoutes.h"
#include "demo/src/CloudRoutes.h"
#include "demo/src/DetailRoutes.h"
#include "demo/src/RelatedRoutes.h"
#include "demo/src/SeriesRoutes.h"
#include "demo/src/StatisticsCollector.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The demo catalogue that plays (ids the home page's posters and the jump data use):
//   albums 100001 and 100003 play mp4 files, 100002 and 100004 HLS, each in three definitions (code rates 1-3);
//   each album has three episodes: videos 20000k (episode 1), 21000k (2), 22000k (3) of album 10000k. The
//   episodes of 100001 and 100004 last kDramaSeconds, those of 100002 and 100003 are the 3-second clip.
//   Play jump data: {"pid": "100001", "vid": "200001"} (type 1, album) or {"vid": "200009"} (type 3, a video
//   without album). A live stream: PlayRoutes::signedLiveAddress (status 6, stream code kLiveStreamCode) or
//   PlayRoutes::liveStreamURL (status 1).
// Videos that fail on purpose (type 3, no album unless said):
//   209001 stream-file error, 209011 stream-file signature always expired, 209007 no stream files,
//   209047 answer without "infos", 209017 only blank stream URLs, 209027 every dispatch "expired" (424),
//   209037 every dispatch fails (500), 209057 definition 2 walks error, no location, no JSON, then plays,
//   209067 definition 2's first URL redirects in a loop, 209077 only an unknown code rate and definition 1,
//   209087 only definition 3, 209097 definition 2's dispatches point at a file, a script, data and a relative
//   path, 209107 definition 2's stream URLs are a file, a script and a relative path before one that plays,
//   209117 wrongly typed stream files (definition 1 a text, 2 with URLs of numbers, lists and objects; 3 plays),
//   209127 out-of-range numbers in its detail, 209147 a detail whose media id is an object and duration a list,
//   209157 and 209167 stream-file answers of envelope status 2 (empty) and 4 (not changed), 209002
//   no media id, 209004 no play right on mobile devices, 209008 not playable here, 209018 a paid video of the paid
//   album 100009 (charge type 3: neither kind, so never playable).
// A film long enough to be resumed: video 200020 (type 3, no album), 20 minutes of kFilmMedia in every definition.
// Episode pages: album 100005 has 121 episodes of 30 minutes (videos 305001 to 305121, episode n is 305000 + n;
//   intro ends at 90 s, outro starts at 1700 s; they stream kEpisodeMedia, as long as they say), served in pages of
//   60 (pages 1-3 on the wire). Its episode 305121 has no pictures (the player refreshes its detail after the
//   hand-over).
// Album kWrongLengthAlbum (100006) says its kWrongLengthEpisodes episodes (videos 306001 on) last 30 minutes with
//   the intro ending at 90 s, but streams the 3-second clip: a service whose details are wrong.
// Paid albums (each with one paid video 2000NN of album 1000NN and a free one 2100NN): 100011 of the monthly
//   membership (charge type 1), 100012 a single-purchase film (charge type 0); the charge terms of 100013 (video
//   200013) fail (500). The paid videos and the free ones stream the film's media (kFilmSeconds), so a preview ends
//   part-way and the film plays on after it.
// Album 100019 claims 2147483647 episodes and sends its one video (209137) as page 2147483647.
// Entitlement (getService), by user id: kEntitledUser may watch every paid album; kVoucherUser has 3 movie
//   vouchers; kFailingUser's check fails (500); any other logged-in user none. A voucher spent (updTicketServlet,
//   signed with md5 of the voucher word, the user id and the album id) makes that user entitled to that album; a wrong
//   sign answers code "1", a user without vouchers code "2".
// Ad merge (POST /m3u8api/): every ad address containing "skip" is answered as not merged ("0"), the others
//   "1"; the merged address is the stream's media with "?ads=<merged count>"; an ad list containing "broken"
//   answers 500, one with nothing merged answers "vs" 0 (merge failed), one containing "offweb" a merged address
//   that is a local file.

namespace demo {

namespace {

constexpr std::string_view kApiPrefix = "/android/";

enum class Streams {
    Mp4,
    Hls,
    Error,
    Expired,
    Empty,
    NoInfos,
    Blank,
    AllExpired,
    AllFail,
    Walk,
    Loop,
    UnknownRate,
    OnlyHigh,
    HostileLocations,
    HostileUrls,
    WrongTypes,
    EmptyAnswer,
    Unchanged,
    Film,
};

struct DemoVideo {
    std::string_view vid;
    std::string_view pid; // "0": no album
    Streams streams;
    bool hasMid = true;
    bool play = true;
    bool jump = false;
    bool pay = false;
    int duration = 3; // seconds
    int episode = 0;  // 0: from the id (1-3)
    int btime = 0;    // intro end
    int etime = 0;    // outro start
    bool pictures = true;
};

struct DemoAlbum {
    std::string_view pid;
    std::string_view name;
    bool pay = false;
    std::string_view chargeType = "";
    std::string_view style = "2";
};

constexpr int kLongAlbumEpisodes = 121;
constexpr int kPageSize = 60;
constexpr std::string_view kLongAlbum = "100005";
constexpr std::string_view kHugeAlbum = "100019";

constexpr std::array<DemoAlbum, 11> kAlbums = {{{"100001", "春潮往事"},
                                                {"100002", "孤城传奇"},
                                                {"100003", "烟火之歌"},
                                                {"100004", "青衫密码"},
                                                {"100005", "长河岁月", false, "", "1"},
                                                {PlayRoutes::kWrongLengthAlbum, "时长不符", false, "", "1"},
                                                {"100009", "付费影院", true, "3"},
                                                {"100011", "会员剧场", true, "1"},
                                                {"100012", "单点影院", true, "0"},
                                                {"100013", "停售影院", true, "error"},
                                                {"100019", "无尽剧集"}}};

constexpr std::array<DemoVideo, 42> kVideos = {{
    {"200001", "100001", Streams::Mp4, true, true, false, false, PlayRoutes::kDramaSeconds},
    {"210001", "100001", Streams::Mp4, true, true, false, false, PlayRoutes::kDramaSeconds},
    {"220001", "100001", Streams::Mp4, true, true, false, false, PlayRoutes::kDramaSeconds},
    {"200002", "100002", Streams::Hls},
    {"210002", "100002", Streams::Hls},
    {"220002", "100002", Streams::Hls},
    {"200003", "100003", Streams::Mp4},
    {"210003", "100003", Streams::Mp4},
    {"220003", "100003", Streams::Mp4},
    {"200004", "100004", Streams::Hls, true, true, false, false, PlayRoutes::kDramaSeconds},
    {"210004", "100004", Streams::Hls, true, true, false, false, PlayRoutes::kDramaSeconds},
    {"220004", "100004", Streams::Hls, true, true, false, false, PlayRoutes::kDramaSeconds},
    {"200009", "0", Streams::Mp4},
    {PlayRoutes::kFilmVideo, "0", Streams::Film, true, true, false, false, PlayRoutes::kFilmSeconds, 1},
    {"209001", "0", Streams::Error},
    {"209011", "0", Streams::Expired},
    {"209007", "0", Streams::Empty},
    {"209047", "0", Streams::NoInfos},
    {"209017", "0", Streams::Blank},
    {"209027", "0", Streams::AllExpired},
    {"209037", "0", Streams::AllFail},
    {"209057", "0", Streams::Walk},
    {"209067", "0", Streams::Loop},
    {"209077", "0", Streams::UnknownRate},
    {"209087", "0", Streams::OnlyHigh},
    {"209097", "0", Streams::HostileLocations},
    {"209107", "0", Streams::HostileUrls},
    {"209117", "0", Streams::WrongTypes},
    {"209127", "0", Streams::Mp4},
    {"209137", "100019", Streams::Mp4},
    {"209147", "0", Streams::Mp4},
    {"209157", "0", Streams::EmptyAnswer},
    {"209167", "0", Streams::Unchanged},
    {"209002", "0", Streams::Mp4, false},
    {"209004", "0", Streams::Mp4, true, true, true},
    {"209008", "0", Streams::Mp4, true, false},
    {"209018", "100009", Streams::Mp4, true, true, false, true, PlayRoutes::kFilmSeconds},
    {"200011", "100011", Streams::Mp4, true, true, false, true, PlayRoutes::kFilmSeconds},
    {"210011", "100011", Streams::Mp4, true, true, false, false, PlayRoutes::kFilmSeconds},
    {"200012", "100012", Streams::Mp4, true, true, false, true, PlayRoutes::kFilmSeconds},
    {"210012", "100012", Streams::Mp4, true, true, false, false, PlayRoutes::kFilmSeconds},
    {"200013", "100013", Streams::Mp4, true, true, false, true, PlayRoutes::kFilmSeconds},
}};

// The demo videos with the episodes of the long album and of the wrong-length one after them (made once; the ids
// live as long as the process).
const std::vector<DemoVideo>& allVideos() {
    static const std::vector<DemoVideo> videos = [] {
        static std::deque<std::string> ids;
        std::vector<DemoVideo> out(kVideos.begin(), kVideos.end());
        auto add = [&out](std::string_view pid, Streams streams, int first, int count) {
            for (int episode = 1; episode <= count; ++episode) {
                ids.push_back(std::to_string(first + episode - 1));
                DemoVideo video{ids.back(), pid, streams};
                video.duration = PlayRoutes::kEpisodeSeconds;
                video.episode = episode;
                video.btime = 90;
                video.etime = 1700;
                video.pictures = pid != kLongAlbum || episode != kLongAlbumEpisodes;
                out.push_back(video);
            }
        };
        add(kLongAlbum, Streams::Mp4, 305001, kLongAlbumEpisodes);
        add(PlayRoutes::kWrongLengthAlbum, Streams::Mp4, PlayRoutes::kWrongLengthFirstVideo,
            PlayRoutes::kWrongLengthEpisodes);
        return out;
    }();
    return videos;
}

const DemoVideo* videoById(std::string_view vid) {
    for (const auto& video : allVideos()) {
        if (video.vid == vid) {
            return &video;
        }
    }
    return nullptr;
}

const DemoAlbum* albumById(std::string_view pid) {
    for (const auto& album : kAlbums) {
        if (album.pid == pid) {
            return &album;
        }
    }
    return nullptr;
}

std::int64_t serviceNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string s(std::string_view text) {
    return std::string(text);
}

// The request's pairs: the query, or for ".mindex.html" paths the "/key/value" segments after the API prefix.
std::map<std::string, std::string> pairsOf(const Request& request) {
    std::map<std::string, std::string> pairs;
    for (const auto& [key, value] : request.params) {
        pairs.emplace(key, value);
    }
    std::string_view path = request.path;
    if (ns::hasPrefix(path, kApiPrefix) && ns::hasSuffix(path, ".mindex.html")) {
        path.remove_prefix(kApiPrefix.size());
        path.remove_suffix(std::string_view(".mindex.html").size());
        std::vector<std::string> segments = ns::split(std::string(path), "/");
        for (std::size_t i = 0; i + 1 < segments.size(); i += 2) {
            pairs.emplace(segments[i], segments[i + 1]);
        }
    }
    return pairs;
}

std::string valueOf(const std::map<std::string, std::string>& pairs, const std::string& key) {
    auto it = pairs.find(key);
    return it == pairs.end() ? std::string() : it->second;
}

void answerEnvelope(Response& response, const std::string& status, const ns::Value& body) {
    std::string text = ns::JSONSerialization::write(body).value_or("{}");
    ns::Value header = ns::Value::dictionaryOf({{"status", status}, {"markid", ns::md5Hex(text)}});
    response.setJSON("{\"header\":" + ns::JSONSerialization::write(header).value_or("{}") + ",\"body\":" + text + "}");
}

void answerRefusal(Response& response, int httpStatus, const std::string& message) {
    response.setJSON(ns::JSONSerialization::write(ns::Value::dictionaryOf({{"error", message}})).value_or("{}"),
                     httpStatus);
}

// The pictures of an album or a video, each showing its title.
ns::Value pictures(const std::string& base, std::string_view name, const std::string& title) {
    const std::string url = base + "/posters/" + s(name) + ".png?title=" + ns::escapeUnreserved(title) + "&w=300&h=300";
    return ns::Value::dictionaryOf({{"300*300", url}, {"400*300", url}, {"200*150", url}, {"150*200", url}});
}

int episodeOf(const DemoVideo& video) {
    if (video.episode > 0) {
        return video.episode;
    }
    return video.vid[1] == '0' ? 1 : video.vid[1] == '1' ? 2 : 3;
}

std::string videoName(const DemoVideo& video) {
    const DemoAlbum* album = albumById(video.pid);
    return album                            ? s(album->name) + " 第" + std::to_string(episodeOf(video)) + "集"
           : video.streams == Streams::Film ? std::string(PlayRoutes::kFilmName)
                                            : "演示视频 " + s(video.vid);
}

ns::Value videoBody(const std::string& base, const DemoVideo& video) {
    const std::string name = videoName(video);
    ns::Value body = ns::Value::dictionaryOf(
        {{"id", s(video.vid)},
         {"cid", "2"},
         {"nameCn", name},
         {"type", "3"},
         {"at", "1"},
         {"mid", video.hasMid ? "m" + s(video.vid) : std::string()},
         {"duration", std::to_string(video.duration)},
         {"btime", std::to_string(video.btime)},
         {"etime", std::to_string(video.etime)},
         {"episode", std::to_string(episodeOf(video))},
         {"play", video.play ? "1" : "0"},
         {"jump", video.jump ? "1" : "0"},
         {"pay", video.pay ? "1" : "0"},
         {"download", "1"},
         {"picAll", video.pictures ? pictures(base, "v" + s(video.vid), name) : ns::Value::emptyDictionary()},
         {"brList", ns::Value::arrayOf({"mp4_350", "mp4_1000", "mp4_1300"})},
         {"pid", s(video.pid)}});
    if (video.streams == Streams::Film) { // a film of the movie channel; a stand-alone video's detail is its own
        body.set("cid", "1");             // body, so it also says there is no country restriction
        body.set("disableType", "1");
    }
    if (video.vid == "209147") { // fields of types they cannot have
        body.set("mid", ns::Value::dictionaryOf({{"id", "m209147"}}));
        body.set("duration", ns::Value::arrayOf({"3"}));
    }
    if (video.vid == "209127") { // numbers no field can hold
        body.set("duration", "99999999999999999999");
        body.set("episode", "-3");
        body.set("btime", -1e300);
        body.set("etime", "1e400");
    }
    RelatedRoutes::addIntroduction(body);
    return body;
}

ns::Value albumBody(const std::string& base, const DemoAlbum& album) {
    int count = 0;
    for (const auto& video : allVideos()) {
        count += video.pid == album.pid ? 1 : 0;
    }
    const std::string total = std::to_string(count);
    ns::Value body = ns::Value::dictionaryOf({{"id", s(album.pid)},
                                              {"nameCn", s(album.name)},
                                              {"subTitle", "演示专辑"},
                                              {"picCollections", pictures(base, "a" + s(album.pid), s(album.name))},
                                              {"cid", "2"},
                                              {"type", "1"},
                                              {"at", "1"},
                                              {"episode", total},
                                              {"nowEpisodes", total},
                                              {"platformVideoNum", total},
                                              {"isEnd", "1"},
                                              {"play", "1"},
                                              {"jump", "0"},
                                              {"pay", album.pay ? "1" : "0"},
                                              {"download", "1"},
                                              {"disableType", "1"}, // no country restriction
                                              {"style", s(album.style)}});
    if (album.pid == kHugeAlbum) { // counts no int position can hold
        body.set("episode", "2147483647");
        body.set("nowEpisodes", "2147483647");
        body.set("platformVideoNum", "2147483647");
    }
    RelatedRoutes::addIntroduction(body);
    return body;
}

// One stream file: four URLs of the given dispatch behaviours ("" gives a blank URL); a download's name the media
// host's address (DemoService::mediaBaseURL) through "dl=1".
ns::Value streamFile(const std::string& base, const std::string& file, std::int64_t signedAt,
                     const std::array<std::string_view, 4>& behaviours, bool download = false) {
    static constexpr std::array<std::string_view, 4> kKeys = {"mainUrl", "backUrl0", "backUrl1", "backUrl2"};
    ns::Value item = ns::Value::dictionaryOf({{"filesize", "1"}, {"storePath", "/demo/" + file}});
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        std::string url;
        if (!behaviours[i].empty()) {
            url = base + "/play/dispatch/" + s(behaviours[i]) + "?file=" + ns::escapeUnreserved(file) +
                  "&st=" + std::to_string(signedAt) + "&n=" + std::to_string(i) + (download ? "&dl=1" : "");
        }
        item.set(s(kKeys[i]), url);
    }
    return item;
}

// `wholeFiles`: the download's request (tss "no"), answered with the mp4 files of every video, which take ranges.
ns::Value streamFiles(const std::string& base, const DemoVideo& video, std::int64_t now, bool wholeFiles) {
    const bool hls = video.streams == Streams::Hls && !wholeFiles;
    // The media as long as the detail says (the wrong-length album's details are wrong on purpose).
    const bool film = video.duration == PlayRoutes::kFilmSeconds;
    const bool episode = video.duration == PlayRoutes::kEpisodeSeconds && video.pid != PlayRoutes::kWrongLengthAlbum;
    const bool drama = video.duration == PlayRoutes::kDramaSeconds;
    auto file = [hls, film, episode, drama](int rate) -> std::string {
        if (film) {
            return PlayRoutes::kFilmMedia;
        }
        if (episode) {
            return PlayRoutes::kEpisodeMedia;
        }
        if (drama) {
            static constexpr std::array<std::string_view, 3> kDramaMp4 = {"drama_320x180.mp4", "drama_480x270.mp4",
                                                                          "drama_640x360.mp4"};
            static constexpr std::array<std::string_view, 3> kDramaHls = {
                "hls_drama_350/index.m3u8", "hls_drama_1000/index.m3u8", "hls_drama_1300/index.m3u8"};
            return s(hls ? kDramaHls[rate - 1] : kDramaMp4[rate - 1]);
        }
        static constexpr std::array<std::string_view, 3> kMp4 = {"clip_320x180.mp4", "clip_640x360.mp4",
                                                                 "clip_1280x720.mp4"};
        static constexpr std::array<std::string_view, 3> kHls = {"hls_350/index.m3u8", "hls/index.m3u8",
                                                                 "hls_1300/index.m3u8"};
        return s(hls ? kHls[rate - 1] : kMp4[rate - 1]);
    };
    std::array<std::string_view, 4> all = {"ok", "ok", "ok", "ok"};
    switch (video.streams) {
    case Streams::Blank:
        all = {"", "", "", ""};
        break;
    case Streams::AllExpired:
        all = {"expired", "expired", "expired", "expired"};
        break;
    case Streams::AllFail:
        all = {"error", "error", "error", "error"};
        break;
    default:
        break;
    }
    ns::Value infos = ns::Value::emptyDictionary();
    if (video.streams == Streams::Empty) {
        return infos;
    }
    if (video.streams == Streams::UnknownRate) {
        infos.set("mp4_9999", streamFile(base, file(3), now, all));
        infos.set("mp4_350", streamFile(base, file(1), now, all));
        return infos;
    }
    if (video.streams == Streams::OnlyHigh) {
        infos.set("mp4_1300", streamFile(base, file(3), now, all));
        return infos;
    }
    if (video.streams == Streams::WrongTypes) {
        ns::Value odd = streamFile(base, file(2), now, {"ok", "ok", "ok", "ok"});
        odd.set("mainUrl", 12345);
        odd.set("backUrl0", ns::Value::arrayOf({"http://cdn.test/a.mp4"}));
        odd.set("backUrl1", ns::Value::dictionaryOf({{"url", "http://cdn.test/a.mp4"}}));
        infos.set("mp4_350", "mp4_350");
        infos.set("mp4_1000", odd);
        infos.set("mp4_1300", streamFile(base, file(3), now, all));
        return infos;
    }
    infos.set("mp4_350", streamFile(base, file(1), now, all, wholeFiles));
    if (video.streams == Streams::HostileUrls) {
        ns::Value item = streamFile(base, file(2), now, {"ok", "ok", "ok", "ok"});
        const std::string relative =
            "/play/dispatch/ok?file=" + ns::escapeUnreserved(file(2)) + "&st=" + std::to_string(now);
        item.set("mainUrl", "file:///etc/passwd?x=1");
        item.set("backUrl0", "javascript:alert(1)//");
        item.set("backUrl1", relative);
        infos.set("mp4_1000", item);
    } else if (video.streams == Streams::HostileLocations) {
        infos.set("mp4_1000", streamFile(base, file(2), now, {"file", "script", "data", "relative"}));
    } else if (video.streams == Streams::Walk) {
        infos.set("mp4_1000", streamFile(base, file(2), now, {"error", "nolocation", "notjson", "ok"}));
    } else if (video.streams == Streams::Loop) {
        infos.set("mp4_1000", streamFile(base, file(2), now, {"loop", "ok", "ok", "ok"}));
    } else {
        infos.set("mp4_1000", streamFile(base, file(2), now, all, wholeFiles));
    }
    infos.set("mp4_1300", streamFile(base, file(3), now, all, wholeFiles));
    return infos;
}

void answerVideoDetail(const std::string& base, const DemoVideo& video, Response& response) {
    answerEnvelope(response, "1", videoBody(base, video));
}

// The page of 60 that holds `vid` (when it is the album's), else page `b` (1-based; blank or bad reads 1).
ns::Value albumPage(const std::string& base, const DemoAlbum& album, const std::string& vid, const std::string& b) {
    std::vector<const DemoVideo*> videos;
    for (const auto& video : allVideos()) {
        if (video.pid == album.pid) {
            videos.push_back(&video);
        }
    }
    std::size_t page = 0;
    bool byVid = false;
    for (std::size_t i = 0; i < videos.size() && !vid.empty(); ++i) {
        if (videos[i]->vid == vid) {
            page = i / kPageSize;
            byVid = true;
        }
    }
    if (!byVid) {
        const long asked = std::atol(b.c_str());
        page = asked > 1 ? static_cast<std::size_t>(asked - 1) : 0;
    }
    ns::Value list = ns::Value::emptyArray();
    for (std::size_t i = page * kPageSize; i < videos.size() && i < (page + 1) * kPageSize; ++i) {
        list.append(videoBody(base, *videos[i]));
    }
    const std::string pagenum = album.pid == kHugeAlbum ? "2147483647" : std::to_string(page + 1);
    return ns::Value::dictionaryOf({{"videoInfo", list}, {"pagenum", pagenum}});
}

void answerStreamFiles(const std::string& base, const PlayRoutes::Salts& salts,
                       const std::map<std::string, std::string>& pairs, Response& response) {
    const std::string mmsid = valueOf(pairs, "mmsid");
    const std::string tm = valueOf(pairs, "tm");
    const std::string key = valueOf(pairs, "key");
    if (tm.empty() || key.empty() || ns::md5Hex(mmsid + "," + tm + "," + salts.streamFile) != key) {
        answerRefusal(response, 403, "signature refused");
        return;
    }
    const DemoVideo* video = mmsid.size() > 1 && mmsid[0] == 'm' ? videoById(mmsid.substr(1)) : nullptr;
    if (!video) {
        answerEnvelope(response, "2", ns::Value::emptyDictionary());
        return;
    }
    const std::int64_t now = serviceNow();
    if (video->streams == Streams::Expired || std::llabs(std::atoll(tm.c_str()) - now) > PlayRoutes::kMaxClockSkew) {
        answerEnvelope(response, "5", ns::Value::emptyDictionary());
        return;
    }
    if (video->streams == Streams::EmptyAnswer || video->streams == Streams::Unchanged) {
        answerEnvelope(response, video->streams == Streams::EmptyAnswer ? "2" : "4", ns::Value::emptyDictionary());
        return;
    }
    if (video->streams == Streams::Error) {
        answerEnvelope(response, "3", ns::Value::dictionaryOf({{"error", "stream files unavailable"}}));
        return;
    }
    ns::Value file = ns::Value::emptyDictionary();
    if (video->streams != Streams::NoInfos) {
        file.set("infos", streamFiles(base, *video, now, valueOf(pairs, "tss") == "no"));
    }
    answerEnvelope(response, "1", ns::Value::dictionaryOf({{"videofile", file}}));
}

void answerDispatch(const std::string& base, const std::string& mediaBase, const Request& request, Response& response) {
    const std::string behaviour = request.captures.at(0);
    const std::string file = request.param("file");
    const std::int64_t signedAt = std::atoll(request.param("st").c_str());
    if (behaviour == "expired" || serviceNow() - signedAt > PlayRoutes::kDispatchValidity) {
        answerRefusal(response, 424, "signature expired");
    } else if (behaviour == "error") {
        answerRefusal(response, 500, "dispatch failed");
    } else if (behaviour == "nolocation") {
        response.setJSON(R"({"status": "ok"})");
    } else if (behaviour == "notjson") {
        response.status = 200;
        response.body = "<html>dispatch</html>";
    } else if (behaviour == "file" || behaviour == "script" || behaviour == "data" || behaviour == "relative") {
        // Answers that point the player somewhere other than the web.
        const std::string location = behaviour == "file"     ? "file:///etc/passwd"
                                     : behaviour == "script" ? "javascript:alert(1)"
                                     : behaviour == "data"   ? "data:video/mp4;base64,AAAAIGZ0eXBpc29t"
                                                             : "/media/" + file;
        response.setJSON(ns::JSONSerialization::write(ns::Value::dictionaryOf({{"location", location}})).value_or(""));
    } else if (behaviour == "loop") {
        std::string self = base + request.path + "?file=" + ns::escapeUnreserved(file) + "&st=" + request.param("st");
        response.status = 302;
        response.setHeader("Location", self);
    } else if (behaviour == "ok" && !file.empty() && file.find("..") == std::string::npos) {
        // A download's file comes from the media host (dl=1); a stream from the service itself.
        const std::string& from = request.param("dl") == "1" ? mediaBase : base;
        response.setJSON(ns::JSONSerialization::write(ns::Value::dictionaryOf({{"location", from + "/media/" + file}}))
                             .value_or(""));
    } else {
        answerRefusal(response, 404, "no such stream");
    }
}

void answerLive(const std::string& base, const PlayRoutes::Salts& salts, const Request& request, Response& response) {
    const std::string code = request.captures.at(0);
    const std::string tm = request.param("tm");
    if (code != PlayRoutes::kLiveStreamCode || tm.empty() ||
        ns::md5Hex(code + "," + tm + "," + salts.liveStream) != request.param("key")) {
        answerRefusal(response, 403, "signature refused");
        return;
    }
    if (std::atoll(tm.c_str()) < serviceNow()) {
        answerRefusal(response, 424, "signature expired");
        return;
    }
    ns::Value node = ns::Value::dictionaryOf({{"location", PlayRoutes::liveStreamURL(base)}});
    response.setJSON(
        ns::JSONSerialization::write(ns::Value::dictionaryOf({{"nodelist", ns::Value::arrayOf({node})}})).value_or(""));
}

// Who may watch which paid album, and the vouchers left; shared by the service's worker threads.
struct Accounts {
    std::mutex mutex;
    std::map<std::string, int> vouchers = {{PlayRoutes::kVoucherUser, 3}};
    std::map<std::string, std::vector<std::string>> bought; // user id -> albums paid with a voucher
};

void answerEntitlement(Accounts& accounts, const std::map<std::string, std::string>& pairs, Response& response) {
    const std::string user = valueOf(pairs, "userid");
    const std::string album = valueOf(pairs, "pid");
    if (user == PlayRoutes::kFailingUser) {
        answerRefusal(response, 500, "entitlement unavailable");
        return;
    }
    std::lock_guard lock(accounts.mutex);
    const auto& bought = accounts.bought[user];
    const bool entitled = !user.empty() && (user == PlayRoutes::kEntitledUser ||
                                            std::find(bought.begin(), bought.end(), album) != bought.end());
    ns::Value answer = ns::Value::dictionaryOf({{"status", entitled ? 1 : 0}});
    if (!entitled) {
        answer.set("values", ns::Value::dictionaryOf({{"ticketSize", accounts.vouchers[user]}}));
    }
    response.setJSON(ns::JSONSerialization::write(answer).value_or("{}"));
}

void answerVoucher(Accounts& accounts, const std::string& word, const std::map<std::string, std::string>& pairs,
                   Response& response) {
    const std::string user = valueOf(pairs, "userid");
    const std::string album = valueOf(pairs, "pid");
    std::string code = "0";
    std::lock_guard lock(accounts.mutex);
    if (user.empty() || album.empty() || ns::md5Hex(word + user + album) != valueOf(pairs, "sign")) {
        code = "1";
    } else if (accounts.vouchers[user] < 1) {
        code = "2";
    } else {
        --accounts.vouchers[user];
        accounts.bought[user].push_back(album);
    }
    response.setJSON(ns::JSONSerialization::write(ns::Value::dictionaryOf({{"code", code}})).value_or("{}"));
}

void answerChargeTerms(const DemoAlbum& album, Response& response) {
    if (album.chargeType == "error") {
        answerRefusal(response, 500, "charge terms unavailable");
        return;
    }
    answerEnvelope(response, "1", ns::Value::dictionaryOf({{"chargetype", s(album.chargeType)}}));
}

void answerMerge(const std::string& base, const Request& request, Response& response) {
    const std::string ahl = request.param("ahl");
    const std::string vl = request.param("vl");
    if (ahl.find("broken") != std::string::npos) {
        answerRefusal(response, 500, "merge failed");
        return;
    }
    std::string ahs;
    int merged = 0;
    for (const std::string& ad : ns::split(ahl, "|")) {
        const bool skipped = ad.find("skip") != std::string::npos;
        ahs += std::string(ahs.empty() ? "" : ",") + (skipped ? "0" : "1");
        merged += skipped ? 0 : 1;
    }
    // The stream's media: the dispatch address names it in "file".
    std::string file;
    if (auto url = ns::URL::parse(vl)) {
        for (const std::string& pair : ns::split(url->query(), "&")) {
            if (ns::hasPrefix(pair, "file=")) {
                file = ns::unescape(pair.substr(5)).value_or(std::string());
            }
        }
    }
    ns::Value answer = ns::Value::dictionaryOf({{"vs", merged > 0 && !file.empty() ? "1" : "0"}, {"ahs", ahs}});
    if (merged > 0 && !file.empty()) {
        answer.set("muri", ahl.find("offweb") != std::string::npos
                               ? "file:///etc/passwd"
                               : base + "/media/" + file + "?ads=" + std::to_string(merged));
    }
    response.setJSON(ns::JSONSerialization::write(answer).value_or("{}"));
}

} // namespace

std::string PlayRoutes::signedLiveAddress(const std::string& baseURL) {
    return baseURL + "/play/live/" + kLiveStreamCode + "?tm=0";
}

std::string PlayRoutes::liveStreamURL(const std::string& baseURL) {
    return baseURL + "/media/live/index.m3u8";
}

std::string PlayRoutes::catalogueTitle(std::string_view pid, std::string_view vid) {
    if (const DemoAlbum* album = albumById(pid)) {
        return s(album->name);
    }
    if (pid == SeriesRoutes::kSeriesAlbum) {
        return SeriesRoutes::kSeriesName;
    }
    if (const int seed = DetailRoutes::seedOfTitle(s(pid)); seed >= 0) {
        return CatalogueRoutes::generatedTitle(seed);
    }
    const DemoVideo* video = videoById(vid.empty() ? pid : vid);
    return video ? videoName(*video) : std::string();
}

void PlayRoutes::install(DemoService& service, Salts salts, CloudRoutes::Tickets cloudTickets,
                         std::string cloudRecordFile) {
    const DemoService* owner = &service; // the routes live and die with the service
    auto accounts = std::make_shared<Accounts>();
    auto api = [owner, salts, accounts](const Request& request, Response& response) {
        const auto pairs = pairsOf(request);
        const std::string mod = valueOf(pairs, "mod"), ctl = valueOf(pairs, "ctl");
        const std::string base = owner->baseURL();
        if (mod == "minfo" && ctl == "videofile") {
            answerStreamFiles(base, salts, pairs, response);
        } else if (mod == "mob" && ctl == "timeexpirestamp") {
            response.setJSON("{\"expiretime\": \"" + std::to_string(serviceNow() + kLiveExpiry) + "\"}");
        } else if (mod == "mob" && ctl == "video" && videoById(valueOf(pairs, "id"))) {
            answerVideoDetail(base, *videoById(valueOf(pairs, "id")), response);
        } else if (mod == "mob" && ctl == "albumvlist" && albumById(valueOf(pairs, "id"))) {
            const DemoAlbum& album = *albumById(valueOf(pairs, "id"));
            answerEnvelope(response, "1",
                           ns::Value::dictionaryOf(
                               {{"album", albumBody(base, album)},
                                {"videoList", albumPage(base, album, valueOf(pairs, "vid"), valueOf(pairs, "b"))}}));
        } else if (mod == "mob" && ctl == "album" && albumById(valueOf(pairs, "id"))) {
            answerEnvelope(response, "1", albumBody(base, *albumById(valueOf(pairs, "id"))));
        } else if (mod == "mob" && ctl == "videolist" && albumById(valueOf(pairs, "id"))) {
            answerEnvelope(
                response, "1",
                albumPage(base, *albumById(valueOf(pairs, "id")), valueOf(pairs, "vid"), valueOf(pairs, "b")));
        } else if (mod == "mob" && ctl == "albumpay" && albumById(valueOf(pairs, "id"))) {
            answerChargeTerms(*albumById(valueOf(pairs, "id")), response);
        } else if (mod == "passport" && valueOf(pairs, "act") == "getService") {
            answerEntitlement(*accounts, pairs, response);
        } else if (mod == "passport" && valueOf(pairs, "act") == "updTicketServlet") {
            answerVoucher(*accounts, salts.voucher, pairs, response);
        } else {
            response.passOn = true;
        }
    };
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))", api);
    service.addRoute("POST", "/m3u8api/?", [owner](const Request& request, Response& response) {
        answerMerge(owner->baseURL(), request, response);
    });
    service.addRoute("GET", "/play/dispatch/([a-z]+)", [owner](const Request& request, Response& response) {
        answerDispatch(owner->baseURL(), owner->mediaBaseURL(), request, response);
    });
    service.addRoute("GET", "/play/live/([A-Za-z0-9-]+)", [owner, salts](const Request& request, Response& response) {
        answerLive(owner->baseURL(), salts, request, response);
    });
    CloudRoutes::install(service, std::move(cloudTickets), std::move(cloudRecordFile));
    SeriesRoutes::install(service, salts.streamFile);
    DetailRoutes::install(service, salts.streamFile);
    ActionRoutes::install(service);
    RelatedRoutes::install(service);
    StatisticsCollector::install(service);
}

} // namespace demo
