/*
 * Answers catalogue and stream-file requests for one fixed album, building each JSON body on the
 * fly from an episode number. A single route reads mod, ctl and id, and the first matching branch
 * picks an album body, a page of episodes, one video or a signed clip; everything else is passed
 * on. Episode numbers and video ids are converted into each other by episodeOf and videoBody, so
 * those two must change together. Between requests the route keeps just the service pointer and
 * the salt it captured.
 */
#include "demo/src/SeriesRoutes.h"

#include "demo/src/DemoAnswers.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

namespace {

constexpr int kPageSize = 60;

std::string valueOf(const Request& request, const std::string& key) {
    return requestField(request, key);
}

// Serialises the body and wraps it as text in the envelope. If writing yields nothing, an empty
// object goes out instead, so the envelope still has a body.
void answerBody(Response& response, const ns::Value& body, const std::string& status = "1") {
    response.setJSON(envelopeOf(status, ns::JSONSerialization::write(body).value_or("{}")));
}

// The episode number of a series video id; 0 for any other id.
int episodeOf(const std::string& vid) {
    // Exactly six digits, so atoi below meets neither signs nor blanks and can't overflow.
    if (vid.size() != 6 || vid.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    // 400061 gives 61; 400251 gives 251, which is past the last episode and so becomes 0.
    const int episode = std::atoi(vid.c_str()) - SeriesRoutes::kFirstVideo + 1;
    return episode >= 1 && episode <= SeriesRoutes::kSeriesEpisodes ? episode : 0;
}

// The pictures of the series or an episode, each showing its title.
ns::Value pictures(const std::string& base, const std::string& name, const std::string& title) {
    // The title holds Chinese characters and, for episodes, a space, so it must be escaped to fit
    // in a query. All four size keys share the one 300 by 300 picture.
    const std::string url = base + "/posters/" + name + ".png?title=" + ns::escapeUnreserved(title) + "&w=300&h=300";
    return ns::Value::dictionaryOf({{"300*300", url}, {"400*300", url}, {"200*150", url}, {"150*200", url}});
}

// Reverses episodeOf: episode 61 becomes id 400061 and mid s400061, which the videofile branch of
// install takes apart again. The episode isn't range-checked here, so callers must pass 1 to
// kSeriesEpisodes.
ns::Value videoBody(const std::string& base, int episode) {
    const std::string vid = std::to_string(SeriesRoutes::kFirstVideo + episode - 1);
    return ns::Value::dictionaryOf(
        {{"id", vid},
         {"cid", "2"},
         {"nameCn", std::string(SeriesRoutes::kSeriesName) + " 第" + std::to_string(episode) + "集"},
         {"type", "3"},
         {"at", "1"},
         {"mid", "s" + vid},
         {"duration", std::to_string(SeriesRoutes::kEpisodeSeconds)},
         {"btime", "0"},
         {"etime", "0"},
         {"episode", std::to_string(episode)},
         {"play", "1"},
         {"jump", "0"},
         {"pay", "0"},
         {"download", "1"},
         {"picAll",
          pictures(base, "v" + vid, std::string(SeriesRoutes::kSeriesName) + " 第" + std::to_string(episode) + "集")},
         {"brList", ns::Value::arrayOf({"mp4_350", "mp4_1000", "mp4_1300"})},
         {"pid", SeriesRoutes::kSeriesAlbum}});
}

ns::Value albumBody(const std::string& base) {
    const std::string total = std::to_string(SeriesRoutes::kSeriesEpisodes);
    return ns::Value::dictionaryOf(
        {{"id", SeriesRoutes::kSeriesAlbum},
         {"nameCn", SeriesRoutes::kSeriesName},
         {"subTitle", "演示长剧"},
         {"picCollections", pictures(base, std::string("a") + SeriesRoutes::kSeriesAlbum, SeriesRoutes::kSeriesName)},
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
         {"download", "1"},
         {"disableType", "1"}, // no country restriction: its episodes download
         {"style", "1"}});
}

// The page of 60 that holds `vid` (a series episode), else page `b` (1-based; blank, bad or past the end: 1).
ns::Value pageOf(const std::string& base, const std::string& vid, const std::string& b) {
    int page = 0;
    if (const int episode = episodeOf(vid)) {
        // Episodes count from 1 but page counts from 0, hence the minus 1: episode 60 stays on
        // page 0 and 61 starts page 1.
        page = (episode - 1) / kPageSize;
    } else {
        // atol returns 0 for blank or non-numeric text, which the range test below turns into the
        // first page.
        const long asked = std::atol(b.c_str());
        // Rounds up so that the short last page counts: (250 + 59) / 60 is 5.
        const long pages = (SeriesRoutes::kSeriesEpisodes + kPageSize - 1) / kPageSize;
        page = asked > 1 && asked <= pages ? static_cast<int>(asked - 1) : 0;
    }
    ns::Value list = ns::Value::emptyArray();
    // For page 4 this runs from 241 and stops at 250, the end of the series, instead of 300.
    for (int episode = page * kPageSize + 1;
         episode <= SeriesRoutes::kSeriesEpisodes && episode <= (page + 1) * kPageSize; ++episode) {
        list.append(videoBody(base, episode));
    }
    return ns::Value::dictionaryOf({{"videoInfo", list}, {"pagenum", std::to_string(page + 1)}});
}

} // namespace

void SeriesRoutes::install(DemoService& service, std::string streamFileSalt) {
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute(
        "*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
        [owner, salt = std::move(streamFileSalt)](const Request& request, Response& response) {
            const std::string mod = valueOf(request, "mod"), ctl = valueOf(request, "ctl"), id = valueOf(request, "id");
            const std::string base = owner->baseURL();
            if (mod == "mob" && ctl == "albumvlist" && id == kSeriesAlbum) {
                answerBody(response, ns::Value::dictionaryOf({{"album", albumBody(base)},
                                                              {"videoList", pageOf(base, valueOf(request, "vid"),
                                                                                   valueOf(request, "b"))}}));
            } else if (mod == "mob" && ctl == "album" && id == kSeriesAlbum) {
                answerBody(response, albumBody(base));
            } else if (mod == "mob" && ctl == "videolist" && id == kSeriesAlbum) {
                answerBody(response, pageOf(base, valueOf(request, "vid"), valueOf(request, "b")));
            } else if (mod == "minfo" && ctl == "videofile" && valueOf(request, "mmsid").rfind('s', 0) == 0 &&
                       episodeOf(valueOf(request, "mmsid").substr(1)) != 0) {
                // The prefix test has to come first in the condition, because substr(1) throws on
                // an empty mmsid.
                answerSignedClip(base, salt, kSeriesMedia, request, response);
            } else if (mod == "mob" && ctl == "video" && episodeOf(id) != 0) {
                answerBody(response, videoBody(owner->baseURL(), episodeOf(id)));
            } else {
                // Needed because the path pattern also matches requests for other albums and
                // modules.
                response.passOn = true;
            }
        });
}

} // namespace demo
