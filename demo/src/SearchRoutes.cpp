/*
 * Answers searches over a made-up catalogue: suggestions, mixed results, pages of albums and
 * videos, a star's works and the sites a title plays on. The first use builds one constant index
 * from the introduced albums, one series and a run of generated titles; later requests read it
 * through pointers without a lock. A request is sorted by its parameters, its body is built as
 * JSON text, and the text is wrapped in an envelope. An empty text is the sign for "nothing found"
 * between the body builders and the envelope step. All values derive from positions and seeds, so
 * the same query gives the same answer each time.
 */
#include "demo/src/SearchRoutes.h"

#include "demo/src/CatalogueRoutes.h"
#include "demo/src/DetailRoutes.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/RelatedRoutes.h"
#include "demo/src/SeriesRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace demo {

namespace {

struct Channel {
    std::string_view id;
    std::string_view name;
};
// The order counts: generated titles take their channel by position, so moving or adding an entry
// changes the channel and with it the episode count of many titles.
constexpr std::array<Channel, 6> kChannels = {
    {{"1", "电影"}, {"2", "电视剧"}, {"3", "娱乐"}, {"5", "动漫"}, {"11", "综艺"}, {"16", "纪录片"}}};

// Site "1" is the service's own; the others are outside sites.
constexpr std::array<Channel, 4> kSites = {{{"1", "悦映"}, {"3", "乐看网"}, {"5", "星空视频"}, {"7", "青木影视"}}};
// These must be ids of kSites other than "1". Their order decides which site a generated title
// gets and which second site sourcesBody adds.
constexpr std::array<std::string_view, 3> kOutsideSites = {"3", "5", "7"};

// Stars of the generated titles besides the casts of the introduced albums.
constexpr std::array<std::string_view, 6> kMoreStars = {"沈青禾", "温如故", "顾长风", "叶知秋", "林间雪", "宋远山"};

struct Special {
    std::string_view name;
    std::string_view subTitle;
};
constexpr std::array<Special, 4> kSpecials = {{{"星河剧场", "星河系列全集与幕后花絮"},
                                               {"孤城传奇官方网站", "剧情、人物与拍摄手记"},
                                               {"烟火之歌特别企划", "每一期的歌与街坊们的故事"},
                                               {"长河岁月纪念专题", "半个世纪的岁月长河"}}};

// One album or film of the index. `aid` is always the plain id, even for a title on an outside
// site; the form with the site in front is made by outsideId when an answer needs it.
struct Title {
    std::string aid;
    std::string name;
    std::string cid;
    int episodes = 1;
    std::string site; // "1": the service's own
    std::vector<std::string> stars;
    std::string director;
    int year = 2013;
    bool pay = false;
    int firstVideo = 0; // the video of episode n: firstVideo + (n - 1) * videoStep
    int videoStep = 1;
};

// An id that is not in the table gets the television drama name, so a record never has an empty
// channel name.
std::string channelName(const std::string& cid) {
    for (const auto& c : kChannels) {
        if (c.id == cid) {
            return std::string(c.name);
        }
    }
    return "电视剧";
}

// Splits at spaces and drops empty pieces, so leading, trailing or double spaces add no empty
// star. An empty text gives an empty list.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            out.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// Spreads the counts by seed within a range per channel: dramas 12 to 41, animation 12 to 25,
// documentaries 3 to 8, the rest 6 to 15. A drama with seed 31 has 12 + 1 = 13. The seed must not
// be negative, and the upper ends must stay below 1000, the room each generated title has for its
// video numbers.
int episodesOf(const std::string& cid, int seed) {
    if (cid == "1") {
        return 1;
    }
    if (cid == "2") {
        return 12 + seed % 30;
    }
    if (cid == "5") {
        return 12 + seed % 14;
    }
    if (cid == "16") {
        return 3 + seed % 6;
    }
    return 6 + seed % 10; // shows
}

// The build order is the order of all results: introduced albums first, then the series, then
// generated titles. It also fixes the positions in allStars(), from which the stars' birthdays and
// picture names come.
std::vector<Title> makeIndex() {
    std::vector<Title> index;
    std::vector<std::string> castPool;
    for (const auto& id : RelatedRoutes::introducedAlbums()) {
        const ns::Value intro = RelatedRoutes::introduction(id);
        Title t;
        t.aid = id;
        t.name = RelatedRoutes::titleOf(id);
        t.cid = intro.text("cid");
        t.stars = words(intro.text("starring"));
        t.director = intro.text("directory");
        t.year = std::stoi(intro.text("releaseDate"));
        // The number behind 100000 selects the rules below: 100003 gives 3, so three free
        // episodes; 100005 gives 5, so 121 episodes; 100011 gives 11, so one paid video, 200011.
        const int number = std::stoi(id) - 100000;
        t.pay = number >= 9;
        t.episodes = number <= 4 ? 3 : number == 5 ? 121 : 1;
        t.site = "1";
        // The playable albums' episodes n are videos 2(n-1)0000k, the long album's 305000 + n; each paid album has
        // one paid video (the one of 100009 is 209018).
        t.firstVideo = number <= 4 ? 200000 + number : number == 5 ? 305001 : number == 9 ? 209018 : 200000 + number;
        // With a step of 10000 album 100003 gets the videos 200003, 210003 and 220003, the ids
        // whose second digit RelatedRoutes::introduction reads as the episode. The long album
        // counts on by one, from 305001 to 305121.
        t.videoStep = number <= 4 ? 10000 : 1;
        // The pool keeps each name once, in order of first appearance; the generated titles pick
        // from it by index, so a changed cast shifts their stars and directors.
        for (const auto& star : t.stars) {
            if (std::find(castPool.begin(), castPool.end(), star) == castPool.end()) {
                castPool.push_back(star);
            }
        }
        index.push_back(std::move(t));
    }
    // Year, price flag and video step keep the defaults of Title: 2013, free, one apart. Its two
    // stars are not added to the pool here, since both come into it from other lists.
    Title series;
    series.aid = SeriesRoutes::kSeriesAlbum;
    series.name = SeriesRoutes::kSeriesName;
    series.cid = "2";
    series.episodes = SeriesRoutes::kSeriesEpisodes;
    series.site = "1";
    series.stars = {"江一帆", "沈青禾"};
    series.director = "吴川";
    series.firstVideo = 400001;
    index.push_back(std::move(series));

    // Must come before the loop below, which takes remainders by the pool's final size.
    for (const auto& star : kMoreStars) {
        castPool.emplace_back(star);
    }
    for (int seed = 0; seed < CatalogueRoutes::kGeneratedTitleCount; ++seed) {
        Title t;
        t.aid = std::to_string(300000 + seed);
        t.name = CatalogueRoutes::generatedTitle(seed);
        // Channels and sites vary along the titles of one first word too, so any keyword finds a mix of both.
        const int spread = seed + seed / 24;
        // Seed 23 gives spread 23 and the last channel, 23 % 6 = 5. Seed 24 gives spread 25 and
        // the second, 25 % 6 = 1: each block of 24 seeds starts one channel further on.
        t.cid = std::string(kChannels[static_cast<std::size_t>(spread) % kChannels.size()].id);
        t.episodes = episodesOf(t.cid, seed);
        // Seed 3 gives (0 + 3) % 3 = 0, the service's own site. Seed 1 gives 1, so the title goes
        // outside, to kOutsideSites[1], which is "5".
        t.site = (spread / 6 + spread) % 3 == 0 ? "1" : std::string(kOutsideSites[static_cast<std::size_t>(seed) % 3]);
        // Two fixed walks through the pool: with its 28 names seed 5 takes entries 5 and 38 % 28 =
        // 10.
        t.stars = {castPool[static_cast<std::size_t>(seed) % castPool.size()],
                   castPool[static_cast<std::size_t>(seed * 7 + 3) % castPool.size()]};
        // Both picks can fall on one name when the pool has an odd size: with 27 names seed 4
        // gives 4 and 31 % 27 = 4. The name is then kept once, so it is not listed twice in the
        // record.
        if (t.stars[0] == t.stars[1]) {
            t.stars.pop_back();
        }
        t.director = castPool[static_cast<std::size_t>(seed * 5 + 1) % castPool.size()];
        t.year = 2000 + seed % 14;
        t.pay = seed % 17 == 0;
        // Its episodes are those the detail routes play.
        t.firstVideo = DetailRoutes::kFirstEpisode + seed * 1000 + 1;
        index.push_back(std::move(t));
    }
    return index;
}

// The language makes the first caller build the index while other threads wait. It never changes
// afterwards, so the Title pointers that found() and worksOf() hand out stay valid for the whole
// run.
const std::vector<Title>& searchIndex() {
    static const std::vector<Title> index = makeIndex();
    return index;
}

// Stars in order of first appearance, each once. The position is a star's number in starRecord, so
// it must come from this full list and not from a filtered one.
std::vector<std::string> allStars() {
    std::vector<std::string> stars;
    for (const auto& t : searchIndex()) {
        for (const auto& star : t.stars) {
            if (std::find(stars.begin(), stars.end(), star) == stars.end()) {
                stars.push_back(star);
            }
        }
    }
    return stars;
}

// An empty keyword matches nothing, although find() would report it at position 0; so a search
// without a word finds no titles instead of the whole catalogue. The comparison is by bytes and
// therefore case-sensitive.
bool contains(const std::string& text, const std::string& keyword) {
    return !keyword.empty() && text.find(keyword) != std::string::npos;
}

// Compares whole names, unlike matches(), where a part of a star's name is enough.
bool hasStar(const Title& t, const std::string& star) {
    return std::find(t.stars.begin(), t.stars.end(), star) != t.stars.end();
}

// The channel is a strict filter, with an empty `cid` for all channels; then the keyword may be in
// the title or in any one star's name.
bool matches(const Title& t, const std::string& keyword, const std::string& cid) {
    if (!cid.empty() && t.cid != cid) {
        return false;
    }
    if (contains(t.name, keyword)) {
        return true;
    }
    return std::any_of(t.stars.begin(), t.stars.end(), [&](const auto& s) { return contains(s, keyword); });
}

// Keeps the order of the index, so pages cut from the result at different times fit together.
std::vector<const Title*> found(const std::string& keyword, const std::string& cid) {
    std::vector<const Title*> out;
    for (const auto& t : searchIndex()) {
        if (matches(t, keyword, cid)) {
            out.push_back(&t);
        }
    }
    return out;
}

std::string written(const ns::Value& value) {
    return ns::JSONSerialization::write(value).value_or("{}");
}

// Only the title is escaped. `name` goes into the path as it is, so callers must build it from
// characters a URL path may hold.
std::string poster(const std::string& base, const std::string& name, const std::string& title, int w, int h) {
    return base + "/posters/" + name + ".png?title=" + ns::escapeUnreserved(title) + "&w=" + std::to_string(w) +
           "&h=" + std::to_string(h);
}

// Outside sites give only portrait pictures, so the clients fall back from the landscape ones.
ns::Value images(const std::string& base, const std::string& name, const std::string& title, bool landscape) {
    ns::Value pictures = ns::Value::dictionaryOf({{"150*200", poster(base, name, title, 150, 200)},
                                                  {"300*400", poster(base, name, title, 300, 400)},
                                                  {"120*160", poster(base, name, title, 120, 160)}});
    if (landscape) {
        pictures.set("400*300", poster(base, name, title, 400, 300));
        pictures.set("200*150", poster(base, name, title, 200, 150));
    }
    return pictures;
}

// The landscape sizes depend on the title's site, so a client sees both kinds of picture set
// within one result list.
ns::Value titleImages(const std::string& base, const Title& t) {
    return images(base, "s" + t.aid, t.name, t.site == "1");
}

std::string pageUrl(const std::string& base, const std::string& name) {
    return base + "/catalogue/pages/" + name + ".html";
}

// A title with a single episode keeps its bare name. Channels "3" and "11" count in issues, the
// others in episodes, each from 1.
std::string episodeName(const Title& t, int n) {
    if (t.episodes == 1) {
        return t.name;
    }
    return t.name +
           (t.cid == "11" || t.cid == "3" ? " 第" + std::to_string(n) + "期" : " 第" + std::to_string(n) + "集");
}

// Episodes count from 1: episode 3 of album 100003 is 200003 + 2 * 10000 = 220003.
std::string videoId(const Title& t, int n) {
    return std::to_string(t.firstVideo + (n - 1) * t.videoStep);
}

// Title 300001 on site "5" becomes "s5-300001"; titleOfAlbum takes this form apart again, so the
// two must change together.
std::string outsideId(const std::string& site, const Title& t) {
    return "s" + site + "-" + t.aid;
}

// The page name is the outside id and the episode, as in "s5-300001-2". The site is a parameter,
// not taken from the title, because a title is also offered on a second site.
std::string outsideEpisodeUrl(const std::string& base, const std::string& site, const Title& t, int n) {
    return pageUrl(base, outsideId(site, t) + "-" + std::to_string(n));
}

// The release time: 1 March of the year, in milliseconds.
std::string releaseMillis(int year) {
    const long long days = (year - 1970) * 365LL + (year - 1969) / 4 + 59;
    // The product needs 64 bits: the 15765 days computed for 2013 make 1362096000000.
    return std::to_string(days * 86400000LL);
}

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) {
        out += (out.empty() ? "" : " ") + s;
    }
    return out;
}

// Two choices shape the record. The site decides the id, the source number and the page; channel
// "11" decides where the names go and how episodes are listed. For that channel "starring" is
// empty and the names stand under "compere", while "actor" and "cast" carry them in both cases.
ns::Value albumRecord(const std::string& base, const Title& t) {
    const bool own = t.site == "1";
    const bool show = t.cid == "11"; // programmes rather than episodes
    ns::Value album = ns::Value::dictionaryOf({
        {"aid", own ? t.aid : outsideId(t.site, t)},
        {"videoType", "0001"},
        {"name", t.name},
        {"category", t.cid},
        {"categoryName", channelName(t.cid)},
        {"subCategoryName", show ? "真人秀 音乐" : "剧情"},
        {"releaseDate", releaseMillis(t.year)},
        {"starring", show ? "" : joined(t.stars)},
        {"directory", t.director},
        {"actor", joined(t.stars)},
        {"cast", joined(t.stars)},
        {"compere", show ? joined(t.stars) : ""},
        {"images", titleImages(base, t)},
        {"src", own ? "1" : "2"},
        {"subSrc", t.site},
        {"url", own ? pageUrl(base, "album-" + t.aid) : outsideEpisodeUrl(base, t.site, t, 1)},
        {"episodes", std::to_string(t.episodes)},
        {"nowEpisodes", std::to_string(t.episodes)},
        {"isEnd", "1"},
        {"play", "1"},
        {"jump", "0"},
        {"pay", t.pay ? "1" : "0"},
    });
    ns::Value episodes = ns::Value::emptyArray();
    // The whole list is written whatever its length, so the long album alone adds 121 entries to
    // an answer.
    for (int n = 1; n <= t.episodes; ++n) {
        const std::string order = std::to_string(n);
        if (show) {
            // A programme entry has both keys, with "vid" empty for an outside site and "url"
            // empty for the service's own, so a client can tell by the filled one how to play it.
            episodes.append(ns::Value::dictionaryOf({{"name", episodeName(t, n)},
                                                     {"vid", own ? videoId(t, n) : ""},
                                                     {"url", own ? "" : outsideEpisodeUrl(base, t.site, t, n)},
                                                     {"aorder", order}}));
        } else if (own) {
            episodes.append(ns::Value::dictionaryOf({{"aorder", order}, {"vid", videoId(t, n)}}));
        } else {
            episodes.append(
                ns::Value::dictionaryOf({{"order", order}, {"url", outsideEpisodeUrl(base, t.site, t, n)}}));
        }
    }
    // The key names the kind of entry: programmes with names, own episodes with "vid", or outside
    // episodes with "url". Exactly one of the three is set.
    album.set(show ? "videoList" : own ? "vidEpisode" : "videoPlayUrls", episodes);
    return album;
}

// Points into the search index and owns nothing, so making a list of many videos copies no titles.
struct Video {
    const Title* title;
    int episode;
};

// One entry per episode, all of a title's episodes before the next title's. Three titles with 3, 1
// and 12 episodes give 16 videos, and the video pages are cut from that list.
std::vector<Video> videosOf(const std::vector<const Title*>& titles) {
    std::vector<Video> videos;
    for (const Title* t : titles) {
        for (int n = 1; n <= t->episodes; ++n) {
            videos.push_back({t, n});
        }
    }
    return videos;
}

// "aid" is the plain id here, also for an outside title, where "play" is "0" and "jump" is "2"
// instead of "1" and "0".
ns::Value videoRecord(const std::string& base, const Video& v) {
    const Title& t = *v.title;
    const std::string name = episodeName(t, v.episode);
    return ns::Value::dictionaryOf({{"aid", t.aid},
                                    {"vid", videoId(t, v.episode)},
                                    {"name", name},
                                    {"category", t.cid},
                                    {"categoryName", channelName(t.cid)},
                                    {"images", images(base, "v" + videoId(t, v.episode), name, true)},
                                    {"play", t.site == "1" ? "1" : "0"},
                                    {"jump", t.site == "1" ? "0" : "2"}});
}

// A shorter albumRecord without the episode list. "aid" is the plain id for outside titles too,
// which titleOfAlbum accepts as well as the form with the site.
ns::Value workRecord(const std::string& base, const Title& t) {
    return ns::Value::dictionaryOf(
        {{"aid", t.aid},
         {"name", t.name},
         {"category", t.cid},
         {"categoryName", channelName(t.cid)},
         {"images", titleImages(base, t)},
         {"src", t.site == "1" ? "1" : "2"},
         {"subSrc", t.site},
         {"url", t.site == "1" ? pageUrl(base, "album-" + t.aid) : outsideEpisodeUrl(base, t.site, t, 1)},
         {"play", "1"},
         {"jump", "0"},
         {"pay", t.pay ? "1" : "0"}});
}

// `star` must be the whole name; an empty `cid` takes works of all channels. An unknown star gives
// an empty list.
std::vector<const Title*> worksOf(const std::string& star, const std::string& cid) {
    std::vector<const Title*> works;
    for (const auto& t : searchIndex()) {
        if (hasStar(t, star) && (cid.empty() || t.cid == cid)) {
            works.push_back(&t);
        }
    }
    return works;
}

// A star's mixed-result entry shows their first works; the per-category pages list all of them.
constexpr std::size_t kStarWorksShown = 12;

// `index` is the star's place in allStars() and stands in for real data, so the same star gets the
// same birthday, profession and picture in every answer.
ns::Value starRecord(const std::string& base, const std::string& star, std::size_t index) {
    ns::Value works = ns::Value::emptyArray();
    for (const Title* t : worksOf(star, "")) {
        if (works.count() < kStarWorksShown) {
            works.append(workRecord(base, *t));
        }
    }
    // Index 11 gives 1986-03-11 and the singer's profession, as 11 % 3 = 2. The remainders keep
    // the month within 01 to 09 and the day within 10 to 19, so the date always exists.
    return ns::Value::dictionaryOf({{"name", star},
                                    {"birthday", std::to_string(1975 + index % 20) + "-0" +
                                                     std::to_string(1 + index % 9) + "-1" + std::to_string(index % 10)},
                                    {"professional", index % 3 == 2 ? "歌手" : "演员"},
                                    {"otherName", ""},
                                    {"trueName", star},
                                    {"areaName", "内地"},
                                    {"images", images(base, "star-" + std::to_string(index), star, false)},
                                    {"works", works}});
}

// A page holds at least one item, so a requested size of 0 becomes 1, and a huge request is cut to
// the limit.
int clampedSize(int size) {
    return std::clamp(size, 1, SearchRoutes::kMaxPageSize);
}

// Items [(page - 1) * size, page * size) of `count`; false past the end.
bool pageRange(int count, int page, int size, std::size_t& first, std::size_t& last) {
    // The clamped size is used for the start as well as the end; otherwise pages of an oversized
    // request would leave gaps between them.
    size = clampedSize(size);
    // The start is computed in 64 bits, since a page number of nine digits times the size would
    // overflow an int. With 65 items and size 30, page 3 gives [60, 65) and page 4 starts at 90
    // and is refused. An empty result refuses page 1 too, and then `first` and `last` are left
    // alone.
    if (page < 1 || static_cast<long long>(page - 1) * size >= count) {
        return false;
    }
    first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(size);
    last = std::min(static_cast<std::size_t>(count), first + static_cast<std::size_t>(size));
    return true;
}

// Accepts plain digits only, so a sign, a space or a letter gives the fallback. Nine digits are at
// most 999999999, which fits an int, so std::stoi cannot throw. A "0" does pass; the callers limit
// it.
int number(const Request& request, const char* key, int fallback) {
    const std::string text = request.param(key);
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return fallback;
    }
    return std::stoi(text);
}

// The one place where an empty body turns into status "2". A builder that found nothing must
// therefore return {} and not an empty JSON object, which would be answered with status "1".
void answer(Response& response, const std::string& body) {
    response.setJSON(body.empty() ? envelopeOf("2", "{}") : envelopeOf("1", body));
}

} // namespace

std::string SearchRoutes::hotWordsBody() {
    ns::Value hot = ns::Value::emptyArray();
    for (const char* word : {SeriesRoutes::kSeriesName, "春潮往事", "孤城传奇", kCommonKeyword, "烟火之歌",
                             kStarKeyword, "青衫密码", "长河岁月", "江湖", "何小满"}) {
        hot.append(ns::Value::dictionaryOf({{"keyword", std::string(word)}}));
    }
    return written(ns::Value::dictionaryOf({{"hotwords", hot}, {"searchwords", SeriesRoutes::kSeriesName}}));
}

// Titles come before stars, each in index order, so a short count may leave no room for stars.
// Without any match the list is empty but the body is not, and the answer still has status "1".
std::string SearchRoutes::suggestBody(const std::string& keyword, int count) {
    std::vector<std::string> names;
    for (const auto& t : searchIndex()) {
        if (contains(t.name, keyword)) {
            names.push_back(t.name);
        }
    }
    for (const auto& star : allStars()) {
        if (contains(star, keyword)) {
            names.push_back(star);
        }
    }
    ns::Value suggest = ns::Value::emptyArray();
    for (const auto& name : names) {
        // A count of zero or less gives an empty list; the max() also keeps a negative one from
        // becoming a huge unsigned number.
        if (suggest.count() < static_cast<std::size_t>(std::max(count, 0))) {
            suggest.append(name);
        }
    }
    return written(ns::Value::dictionaryOf({{"suggest", suggest}}));
}

std::string SearchRoutes::initDataBody(const std::string& baseURL) {
    ns::Value channels = ns::Value::emptyArray();
    for (const auto& c : kChannels) {
        channels.append(ns::Value::dictionaryOf({{"id", std::string(c.id)}, {"name", std::string(c.name)}}));
    }
    ns::Value sites = ns::Value::emptyArray();
    for (const auto& s : kSites) {
        sites.append(ns::Value::dictionaryOf(
            {{"id", std::string(s.id)},
             {"name", std::string(s.name)},
             {"icon", poster(baseURL, "site-" + std::string(s.id), std::string(s.name), 40, 40)}}));
    }
    return written(ns::Value::dictionaryOf({{"channel", channels}, {"srclist", sites}}));
}

// Each part has its own limit: stars and specials are complete and repeated on every page, albums
// stop at `albums`, and only the videos are paged. The counts of albums and videos are totals, so
// a client can see that more exist.
std::string SearchRoutes::mixedBody(const std::string& baseURL, const std::string& keyword, const std::string& cid,
                                    int page, int pageSize, int albums) {
    const std::vector<const Title*> titles = found(keyword, cid);
    ns::Value stars = ns::Value::emptyArray();
    ns::Value specials = ns::Value::emptyArray();
    // Stars and specials belong to no channel, so a search within one leaves them out.
    if (cid.empty()) {
        const std::vector<std::string> everyStar = allStars();
        for (std::size_t i = 0; i < everyStar.size(); ++i) {
            if (contains(everyStar[i], keyword)) {
                // Passes the place in the full list, not among the matches, so that a star looks
                // the same whatever the keyword.
                stars.append(starRecord(baseURL, everyStar[i], i));
            }
        }
        for (std::size_t i = 0; i < kSpecials.size(); ++i) {
            const std::string name(kSpecials[i].name);
            if (contains(name, keyword)) {
                specials.append(
                    ns::Value::dictionaryOf({{"name", name},
                                             {"subTitle", std::string(kSpecials[i].subTitle)},
                                             {"images", images(baseURL, "special-" + std::to_string(i), name, true)},
                                             {"phoneUrl", pageUrl(baseURL, "special-" + std::to_string(i) + "-phone")},
                                             {"padUrl", pageUrl(baseURL, "special-" + std::to_string(i))}}));
            }
        }
    }
    ns::Value albumList = ns::Value::emptyArray();
    for (const Title* t : titles) {
        if (albumList.count() < static_cast<std::size_t>(std::clamp(albums, 0, kMaxPageSize))) {
            albumList.append(albumRecord(baseURL, *t));
        }
    }
    const std::vector<Video> videos = videosOf(titles);
    ns::Value videoList = ns::Value::emptyArray();
    std::size_t first = 0;
    std::size_t last = 0;
    // A page past the end leaves only the video list empty; the body is still written, unlike in
    // videoPageBody, where it means "nothing found".
    if (pageRange(static_cast<int>(videos.size()), page, pageSize, first, last)) {
        for (std::size_t i = first; i < last; ++i) {
            videoList.append(videoRecord(baseURL, videos[i]));
        }
    }
    return written(ns::Value::dictionaryOf({{"star_list", stars},
                                            {"star_count", std::to_string(stars.count())},
                                            {"album_list", albumList},
                                            {"album_count", std::to_string(titles.size())},
                                            {"video_list", videoList},
                                            {"video_count", std::to_string(videos.size())},
                                            {"special", specials}}));
}

// Serves both a star's album page and the plain keyword search. Only a complete star name counts
// as a star; a part of one is searched as a keyword, which also finds it inside titles.
std::string SearchRoutes::albumPageBody(const std::string& baseURL, const std::string& starOrKeyword,
                                        const std::string& cid, int page, int pageSize) {
    const std::vector<std::string> everyStar = allStars();
    const bool star = std::find(everyStar.begin(), everyStar.end(), starOrKeyword) != everyStar.end();
    const std::vector<const Title*> titles = star ? worksOf(starOrKeyword, cid) : found(starOrKeyword, cid);
    std::size_t first = 0;
    std::size_t last = 0;
    if (!pageRange(static_cast<int>(titles.size()), page, pageSize, first, last)) {
        return {};
    }
    ns::Value list = ns::Value::emptyArray();
    for (std::size_t i = first; i < last; ++i) {
        list.append(albumRecord(baseURL, *titles[i]));
    }
    return written(ns::Value::dictionaryOf({{"album_list", list}, {"album_count", std::to_string(titles.size())}}));
}

// Builds a star's overview: how many works there are per channel, how many videos in all, and the
// first works as full album records. The text must be a complete name from allStars(), otherwise
// the result is empty.
std::string SearchRoutes::starWorksBody(const std::string& baseURL, const std::string& star) {
    const std::vector<std::string> everyStar = allStars();
    if (std::find(everyStar.begin(), everyStar.end(), star) == everyStar.end()) {
        return {};
    }
    ns::Value categories = ns::Value::emptyArray();
    for (const auto& c : kChannels) {
        const std::size_t count = worksOf(star, std::string(c.id)).size();
        // Channels without a work are left out, so a client shows no empty category.
        if (count > 0) {
            categories.append(ns::Value::dictionaryOf({{"category", std::string(c.id)},
                                                       {"category_name", std::string(c.name)},
                                                       {"count", std::to_string(count)},
                                                       {"dataType", "1"}}));
        }
    }
    const std::size_t videos = videosOf(worksOf(star, "")).size();
    // The last entry is not a channel: its "category" is empty, its "dataType" is "2", and it
    // counts episodes where the others count titles.
    categories.append(ns::Value::dictionaryOf(
        {{"category", ""}, {"category_name", "视频"}, {"count", std::to_string(videos)}, {"dataType", "2"}}));
    ns::Value hot = ns::Value::emptyArray();
    for (const Title* t : worksOf(star, "")) {
        if (hot.count() < kStarWorksShown) {
            hot.append(albumRecord(baseURL, *t));
        }
    }
    return written(ns::Value::dictionaryOf({{"category_count_list", categories}, {"album_list", hot}}));
}

// Pages through the episodes of all matching titles, so one long title can fill several pages. The
// count is that of all episodes, not of the page.
std::string SearchRoutes::videoPageBody(const std::string& baseURL, const std::string& keyword, const std::string& cid,
                                        int page, int pageSize) {
    const std::vector<Video> videos = videosOf(found(keyword, cid));
    std::size_t first = 0;
    std::size_t last = 0;
    if (!pageRange(static_cast<int>(videos.size()), page, pageSize, first, last)) {
        return {};
    }
    ns::Value list = ns::Value::emptyArray();
    for (std::size_t i = first; i < last; ++i) {
        list.append(videoRecord(baseURL, videos[i]));
    }
    return written(ns::Value::dictionaryOf({{"video_list", list}, {"video_count", std::to_string(videos.size())}}));
}

namespace {

// The title of an album id as the answers give it: its own, or "s<site>-<own id>" on an outside site.
const Title* titleOfAlbum(const std::string& albumId, std::string* site = nullptr) {
    // An id without the site form is looked up as it stands. From "s5-300001" the part after the
    // first dash, "300001", is looked up and "5" is the site. The site is not compared with the
    // title's own, because sourcesBody also gives out ids for a second site.
    std::string own = albumId;
    if (albumId.size() > 3 && albumId[0] == 's') {
        const std::size_t dash = albumId.find('-');
        if (dash != std::string::npos) {
            own = albumId.substr(dash + 1);
            if (site) {
                *site = albumId.substr(1, dash - 1);
            }
        }
    }
    for (const auto& t : searchIndex()) {
        if (t.aid == own) {
            return &t;
        }
    }
    return nullptr;
}

} // namespace

// Lists where an album can be played: the service itself first, if the title is its own, then two
// outside sites. Each "aid" can be sent back to this method or to outerVideosBody, as titleOfAlbum
// understands both forms.
std::string SearchRoutes::sourcesBody(const std::string& albumId) {
    const Title* t = titleOfAlbum(albumId);
    if (!t) {
        return {};
    }
    ns::Value list = ns::Value::emptyArray();
    if (t->site == "1") {
        list.append(ns::Value::dictionaryOf({{"src", "1"}, {"vrsAid", t->aid}, {"aid", t->aid}, {"site", "1"}}));
    }
    // Every title is on its own outside site and the next one.
    const auto home = std::find(kOutsideSites.begin(), kOutsideSites.end(), t->site);
    // A title of the service has no outside home, so its number picks one: 100001 % 3 = 2 starts
    // at "7". std::stoul needs an id that begins with digits.
    const std::size_t start =
        home == kOutsideSites.end() ? std::stoul(t->aid) % 3 : std::size_t(home - kOutsideSites.begin());
    for (std::size_t k = 0; k < 2; ++k) {
        // The remainder wraps round the end: a title at home on "7" is listed on "7" and then on
        // "3".
        const std::string site(kOutsideSites[(start + k) % kOutsideSites.size()]);
        list.append(
            ns::Value::dictionaryOf({{"src", "2"}, {"vrsAid", t->aid}, {"aid", outsideId(site, *t)}, {"site", site}}));
    }
    return written(ns::Value::dictionaryOf({{"src_list", list}}));
}

// The pages are built for `site`, whatever site stands in front of `albumId`. Any title is
// accepted on any outside site; an unknown title or site "1" gives an empty body.
std::string SearchRoutes::outerVideosBody(const std::string& baseURL, const std::string& site,
                                          const std::string& albumId) {
    const Title* t = titleOfAlbum(albumId);
    if (!t || std::find(kOutsideSites.begin(), kOutsideSites.end(), site) == kOutsideSites.end()) {
        return {};
    }
    ns::Value list = ns::Value::emptyArray();
    for (int n = 1; n <= t->episodes; ++n) {
        list.append(ns::Value::dictionaryOf({{"aorder", std::to_string(n)},
                                             {"name", episodeName(*t, n)},
                                             {"url", outsideEpisodeUrl(baseURL, site, *t, n)}}));
    }
    return written(ns::Value::dictionaryOf({{"video_list", list}}));
}

std::string SearchRoutes::recommendBody(const std::string& baseURL) {
    ns::Value list = ns::Value::emptyArray();
    const auto& index = searchIndex();
    for (std::size_t i = 0; i < 10 && i < index.size(); ++i) {
        // Steps of seven mix introduced and generated titles in a short list; the remainder keeps
        // the position inside a small index.
        const Title& t = index[i * 7 % index.size()];
        // Each fourth entry may be a video, but only of the service's own site, since an outside
        // title has no video the service plays. With more than 21 titles, i = 3 takes entry 21,
        // the generated title of seed 11: an own title, so its first episode is offered.
        const bool video = i % 4 == 3 && t.site == "1";
        const std::string picture = poster(baseURL, "rec" + t.aid, t.name, 250, 188);
        list.append(ns::Value::dictionaryOf({{"id", video ? videoId(t, 1) : t.aid},
                                             {"nowEpisodes", std::to_string(t.episodes)},
                                             {"subname", channelName(t.cid)},
                                             {"isEnd", "1"},
                                             {"episode", std::to_string(t.episodes)},
                                             {"title", video ? episodeName(t, 1) : t.name},
                                             {"type", video ? "3" : "1"},
                                             {"picST", picture},
                                             {"picHT", picture},
                                             {"jump", "0"},
                                             {"pay", t.pay ? "1" : "0"}}));
    }
    return written(ns::Value::dictionaryOf({{"r", list}}));
}

// Three fixed pages have paths of their own, while the searches share one path and are told apart
// by parameters. The handlers ask for the base address at each request instead of keeping a copy
// from the installation.
void SearchRoutes::install(DemoService& service) {
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute("*", R"(/android/mod/minfo/ctl/hotwords/act/index(/.*)?\.mindex\.html)",
                     [](const Request&, Response& response) { answer(response, hotWordsBody()); });
    service.addRoute("*", R"(/android/mod/mob/ctl/searchinit/act/index(/.*)?\.mindex\.html)",
                     [owner](const Request&, Response& response) { answer(response, initDataBody(owner->baseURL())); });
    service.addRoute(
        "*", R"(/android/mod/minfo/ctl/recommend/act/index(/.*)?\.mindex\.html)",
        [owner](const Request&, Response& response) { answer(response, recommendBody(owner->baseURL())); });
    service.addRoute("*", R"(/android/dynamic\.php)", [owner](const Request& request, Response& response) {
        const std::string mod = request.param("mod");
        const std::string ctl = request.param("ctl");
        const std::string base = owner->baseURL();
        // Read once for all branches. A missing or malformed value gives page 1 and size 30; the
        // size limit is applied later, in pageRange.
        const int page = number(request, "pn", 1);
        const int size = number(request, "ps", 30);
        if (mod == "minfo" && ctl == "suggest") {
            answer(response, suggestBody(request.param("keyword"), number(request, "num", 10)));
        } else if (mod == "mob" && ctl == "searchmix") {
            answer(response,
                   mixedBody(base, request.param("wd"), request.param("cg"), page, size, number(request, "anum", 8)));
        } else if (mod == "mob" && ctl == "searchstar") {
            answer(response, starWorksBody(base, request.param("sr")));
        } else if (mod == "mob" && ctl == "searchalbum") {
            answer(response, albumPageBody(base, request.param("sa"), request.param("cg"), page, size));
        } else if (mod == "mob" && ctl == "searchvideo") {
            answer(response, videoPageBody(base, request.param("wd"), request.param("cg"), page, size));
        } else if (mod == "mob" && ctl == "searchsrc" && request.param("act") == "srclist") {
            answer(response, sourcesBody(request.param("id")));
        } else if (mod == "mob" && ctl == "searchsrc" && request.param("act") == "videolist") {
            answer(response, outerVideosBody(base, request.param("site"), request.param("id")));
        } else {
            // The path is shared with other routes, such as the push registrations, so an unknown
            // combination must be passed on and not answered, or those routes might never see
            // their requests.
            response.passOn = true;
        }
    });
}

} // namespace demo
