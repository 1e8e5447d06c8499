/*
 * Answers detail-page requests for generated titles by arithmetic: this code keeps no table of
 * them, and works everything out from a seed between 0 and 999. The handler decodes the request's
 * id into a seed, or a seed and an episode, builds the matching body and wraps it as JSON. Ids
 * written into one answer come back in later requests, so the functions that build ids and those
 * that decode them must change together. There is no mutable state, so concurrent handlers share
 * only the service pointer and the salt.
 */
#include "demo/src/DetailRoutes.h"

#include "demo/src/CatalogueRoutes.h"
#include "demo/src/DemoAnswers.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <cstdlib>
#include <string_view>

namespace demo {

namespace {

// With 150 episodes the longest title fills two pages and leaves 30 episodes for a third.
constexpr int kPageSize = 60;

constexpr const char* kClip = "clip_640x360.mp4";

// Nine digits at most keeps the value below the limit of a 32-bit int, so the atoi calls that
// follow cannot overflow. Signs, spaces and empty text are refused, while leading zeros pass.
bool isNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The seed and episode of a generated episode id; {-1, 0} for any other id.
std::pair<int, int> episodeOf(const std::string& vid) {
    if (!isNumber(vid)) {
        return {-1, 0};
    }
    // Example: "6109005" gives offset 109005, hence seed 109 and episode 5. Each seed owns a block
    // of 1000 ids, so a title must stay below 1000 episodes or its ids would run into the next
    // seed's block.
    const int offset = std::atoi(vid.c_str()) - DetailRoutes::kFirstEpisode;
    if (offset < 0 || offset >= DetailRoutes::kTitleCount * 1000) {
        return {-1, 0};
    }
    const int seed = offset / 1000, episode = offset % 1000;
    // Episodes count from 1, so an id ending in 000 is refused, as is one past the title's end:
    // seed 109 has 20 + 109 % 30 = 39 episodes, so 6109040 yields {-1, 0}.
    return episode >= 1 && episode <= DetailRoutes::episodesOf(seed) ? std::pair{seed, episode} : std::pair{-1, 0};
}

std::string idOf(int seed) {
    return std::to_string(DetailRoutes::kFirstTitle + seed);
}

// Four size keys share two images, one wide and one tall; the smaller sizes reuse the larger
// picture of the same proportions. The title is escaped because it sits inside a query string,
// where a raw "&" would cut it short.
ns::Value pictures(const std::string& base, const std::string& name, const std::string& title) {
    const std::string wide = base + "/posters/" + name + ".png?title=" + ns::escapeUnreserved(title) + "&w=400&h=300";
    const std::string tall = base + "/posters/" + name + ".png?title=" + ns::escapeUnreserved(title) + "&w=300&h=400";
    return ns::Value::dictionaryOf({{"400*300", wide}, {"200*150", wide}, {"150*200", tall}, {"300*400", tall}});
}

// The words every generated title's introduction is made of.
void introduce(ns::Value& body, int seed) {
    static constexpr std::string_view kDirectors[] = {"林远", "韩松", "周默", "吴桥"};
    static constexpr std::string_view kAreas[] = {"内地", "香港", "台湾", "美国"};
    // Seed 109 scores "7.9": 6 + 109 % 4 = 7, then 109 % 10 = 9. The range is 6.0 to 9.9.
    body.set("score", std::to_string(6 + seed % 4) + "." + std::to_string(seed % 10));
    body.set("directory", std::string(kDirectors[seed % 4]));
    // The first number runs from 1 to 7 and the second from 8 to 12, so the two names never
    // coincide.
    body.set("starring", "演员" + std::to_string(seed % 7 + 1) + " 演员" + std::to_string(seed % 5 + 8));
    body.set("area", std::string(kAreas[seed % 4]));
    body.set("releaseDate", std::to_string(2010 + seed % 4));
    body.set("subCategory", seed % 3 == 0 ? "剧情" : seed % 3 == 1 ? "爱情 冒险" : "悬疑");
    body.set("description", "《" + CatalogueRoutes::generatedTitle(seed) +
                                "》是演示服务生成的作品：每一集都播放同一段演示短片，用来浏览详情页、剧集与相关推荐。");
}

// Episode 0 means the whole title as one video: it takes the title's own id, counts as episode 1
// and has pid "0". Any other episode gets an id that episodeOf can decode, and its pid points back
// to the album. The caller must pass a seed and episode already checked for range.
ns::Value videoBody(const std::string& base, int seed, int episode) {
    const std::string title = CatalogueRoutes::generatedTitle(seed);
    const bool single = episode == 0;
    const std::string vid = single ? idOf(seed) : std::to_string(DetailRoutes::kFirstEpisode + seed * 1000 + episode);
    ns::Value body =
        ns::Value::dictionaryOf({{"id", vid},
                                 {"cid", "2"},
                                 {"nameCn", single ? title : title + " 第" + std::to_string(episode) + "集"},
                                 {"type", "3"},
                                 {"at", "1"},
                                 {"mid", "g" + vid},
                                 {"duration", "3"},
                                 {"btime", "0"},
                                 {"etime", "0"},
                                 {"episode", std::to_string(single ? 1 : episode)},
                                 {"play", "1"},
                                 {"jump", "0"},
                                 {"pay", "0"},
                                 {"download", "1"},
                                 {"disableType", "1"},
                                 {"picAll", pictures(base, "g" + vid, title)},
                                 {"brList", ns::Value::arrayOf({"mp4_350", "mp4_1000", "mp4_1300"})},
                                 {"pid", single ? "0" : idOf(seed)}});
    introduce(body, seed);
    return body;
}

ns::Value albumBody(const std::string& base, int seed) {
    const std::string title = CatalogueRoutes::generatedTitle(seed);
    const std::string total = std::to_string(DetailRoutes::episodesOf(seed));
    ns::Value body = ns::Value::dictionaryOf({{"id", idOf(seed)},
                                              {"nameCn", title},
                                              {"subTitle", "演示作品"},
                                              {"picCollections", pictures(base, "g" + idOf(seed), title)},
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
                                              {"disableType", "1"},
                                              {"style", seed % 2 == 0 ? "1" : "2"}});
    // Overrides two fields set above while nowEpisodes and platformVideoNum keep the current
    // count: for seed 109 the album announces 39 + 9 = 48 episodes, of which 39 can be listed.
    if (seed == DetailRoutes::kUpdatingSeed) {
        body.set("isEnd", "0");
        body.set("episode", std::to_string(DetailRoutes::episodesOf(seed) + DetailRoutes::kEpisodesToCome));
    }
    introduce(body, seed);
    return body;
}

// The page of 60 that holds `vid` (an episode of the title), else page `b` (1-based; blank, bad or past the end: 1).
ns::Value pageOf(const std::string& base, int seed, const std::string& vid, const std::string& b) {
    const int episodes = DetailRoutes::episodesOf(seed);
    int page = 0;
    // A blank vid, or one belonging to another title, decodes to a different seed or to -1 and
    // falls through to b. Callers pass a seed of at least 0, so -1 cannot match by accident.
    if (const auto [vidSeed, episode] = episodeOf(vid); vidSeed == seed) {
        // Subtracting 1 first keeps episode 60 on page 0 and puts episode 61 on page 1.
        page = (episode - 1) / kPageSize;
    } else {
        const long asked = std::atol(b.c_str());
        // The division rounds up: 150 episodes give (150 + 59) / 60 = 3 pages, so b "3" selects
        // index 2 and b "4" falls back to index 0.
        page = asked > 1 && asked <= (episodes + kPageSize - 1) / kPageSize ? static_cast<int>(asked - 1) : 0;
    }
    ns::Value list = ns::Value::emptyArray();
    // The first bound ends a short last page: index 2 of 150 episodes runs from 121 to 150, not to
    // 180.
    for (int episode = page * kPageSize + 1; episode <= episodes && episode <= (page + 1) * kPageSize; ++episode) {
        list.append(videoBody(base, seed, episode));
    }
    return ns::Value::dictionaryOf({{"videoInfo", list}, {"pagenum", std::to_string(page + 1)}});
}

void answerBody(Response& response, const ns::Value& body) {
    // If the body cannot be written as JSON, an empty object takes its place, so the client still
    // gets a well-formed envelope.
    response.setJSON(envelopeOf("1", ns::JSONSerialization::write(body).value_or("{}")));
}

} // namespace

// Maps "300109" to 109; ids from 301000 upwards and below 300000 give -1. Title and episode ids
// occupy separate ranges, so one number never decodes as both.
int DetailRoutes::seedOfTitle(const std::string& id) {
    if (!isNumber(id)) {
        return -1;
    }
    const int seed = std::atoi(id.c_str()) - kFirstTitle;
    return seed >= 0 && seed < kTitleCount ? seed : -1;
}

void DetailRoutes::install(DemoService& service, std::string streamFileSalt) {
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute(
        "*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
        [owner, salt = std::move(streamFileSalt)](const Request& request, Response& response) {
            const std::string mod = requestField(request, "mod"), ctl = requestField(request, "ctl");
            const std::string id = requestField(request, "id"), base = owner->baseURL();
            const int seed = seedOfTitle(id);
            const std::string mmsid = requestField(request, "mmsid");
            if (mod == "mob" && ctl == "album" && seed >= 0) {
                answerBody(response, albumBody(base, seed));
            } else if (mod == "mob" && ctl == "video" && seed >= 0) {
                // A title's id is tried before an episode's, and 0 asks videoBody for the
                // single-video form.
                answerBody(response, videoBody(base, seed, 0));
            } else if (mod == "mob" && ctl == "video" && episodeOf(id).first >= 0) {
                answerBody(response, videoBody(base, episodeOf(id).first, episodeOf(id).second));
            } else if (mod == "mob" && ctl == "videolist" && seed >= 0) {
                answerBody(response, pageOf(base, seed, requestField(request, "vid"), requestField(request, "b")));
            } else if (mod == "mob" && ctl == "albumvlist" && seed >= 0) {
                answerBody(response,
                           ns::Value::dictionaryOf({{"album", albumBody(base, seed)},
                                                    {"videoList", pageOf(base, seed, requestField(request, "vid"),
                                                                         requestField(request, "b"))}}));
            } else if (mod == "minfo" && ctl == "videofile" && mmsid.size() > 1 && mmsid[0] == 'g' &&
                       (episodeOf(mmsid.substr(1)).first >= 0 || seedOfTitle(mmsid.substr(1)) >= 0)) {
                // The mmsid is the "mid" that videoBody handed out, "g" followed by a title or
                // episode id, such as g300109 or g6109005. The id is only checked for existence,
                // because every one of them plays the same clip.
                answerSignedClip(base, salt, kClip, request, response);
            } else {
                // A known mod and ctl with an id outside the generated ranges also ends up here,
                // leaving it to another route.
                response.passOn = true;
            }
        });
}

} // namespace demo
