/*
 * Answers the demo service's catalogue requests with JSON made from constant tables and arithmetic
 * on an item's position, so no content is stored anywhere. install() ties address patterns to
 * handlers; a handler passes the captured parts to a body builder, whose items come from small
 * helpers, and most answers are then wrapped by envelope(). A request for something unknown or
 * past the end gets status "2" with an empty body, decided either by a check before building or by
 * a builder returning "". Entries that play take their ids from the playable tables, while other
 * entries get made-up ids. Handlers keep nothing between requests and share only the constants and
 * a pointer to the service.
 */
#include "demo/src/CatalogueRoutes.h"

#include "demo/src/PlayRoutes.h"
#include "demo/src/PosterRoutes.h"
#include "demo/src/SeriesRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <array>
#include <map>
#include <string_view>
#include <vector>

namespace demo {

namespace {

// Titles are made of two words, subtitles of a year and two genres; picked by a position so answers are stable.
constexpr std::array<std::string_view, 24> kFirstWords = {
    "星河", "长安", "少年", "山海", "风起", "江湖", "归途", "追光", "白夜", "南风", "云上", "北境",
    "春潮", "孤城", "烟火", "青衫", "沧浪", "月下", "远山", "雪国", "大漠", "海港", "花开", "听雨"};
// title() pairs these with the first words by seed. The factor 7 shares no divisor with 24 and
// seed / 24 moves the pairing on after each round, so seeds 0 to 575 give 576 different titles.
// Seed 53, for example, takes first word 5 and second word (371 + 2) % 24 = 13, "江湖少女".
constexpr std::array<std::string_view, 24> kSecondWords = {
    "往事", "传奇", "之歌", "密码", "行者", "故事", "人间", "归来", "奇缘", "谜案", "岁月", "日记",
    "笔记", "少女", "来信", "守望", "之城", "旅人", "信使", "回声", "长歌", "初心", "小镇", "天涯"};
constexpr std::array<std::string_view, 12> kGenres = {"剧情", "爱情", "喜剧", "悬疑", "动作", "科幻",
                                                      "家庭", "历史", "冒险", "青春", "纪实", "音乐"};

// Albums and videos the play routes can play, with the names their details give (video: the album's first
// episode); play posters take them in turn and carry those names, so a poster shows what it plays.
constexpr std::array<std::string_view, 4> kPlayableAlbums = {"100001", "100002", "100003", "100004"};
// Runs parallel to kPlayableAlbums and kPlayableNames: one index picks an album, its video and its
// name. Callers reduce that index by the size of kPlayableAlbums alone, so the three tables must
// keep the same length and order.
constexpr std::array<std::string_view, 4> kPlayableVideos = {"200001", "200002", "200003", "200004"};
constexpr std::array<std::string_view, 4> kPlayableNames = {"春潮往事", "孤城传奇", "烟火之歌", "青衫密码"};
// Written as both the total and the current episode number of playable entries, apart from the
// long series and the film, which bring their own counts.
constexpr int kPlayableEpisodes = 3;

// The index is not checked here, so callers reduce it first. playableName(1, true) gives "孤城传奇
// 第1集", and with false just "孤城传奇".
std::string playableName(std::size_t pick, bool video) {
    return std::string(kPlayableNames[pick]) + (video ? " 第1集" : "");
}

struct Channel {
    std::string_view cid;
    std::string_view name;
};
// Filter rows are sent for these channels, and hasChannelIndex() accepts only these, so an entry
// added here opens the index page and the filtered lists of that channel too. A cid must be a
// number because channelItem() converts it with std::stoi.
constexpr std::array<Channel, 17> kChannels = {{{"1", "电影"},
                                                {"2", "电视剧"},
                                                {"3", "娱乐"},
                                                {"4", "体育"},
                                                {"5", "动漫"},
                                                {"9", "音乐"},
                                                {"11", "综艺"},
                                                {"14", "汽车"},
                                                {"16", "纪录片"},
                                                {"17", "公开课"},
                                                {"19", "出品"},
                                                {"20", "风尚"},
                                                {"22", "财经"},
                                                {"23", "旅游"},
                                                {"1000", "会员"},
                                                {"1004", "NBA"},
                                                {"1005", "亲子"}}};

std::string title(int seed) {
    return std::string(kFirstWords[static_cast<std::size_t>(seed) % kFirstWords.size()]) +
           std::string(kSecondWords[static_cast<std::size_t>(seed * 7 + seed / 24) % kSecondWords.size()]);
}

// The year runs from 2010 to 2025 for seeds from 0 up. The two genres never coincide for such
// seeds: that would need 4 * seed + 3 to be a multiple of 12, and it is odd. Seed 7 gives "2017 ·
// 历史 / 喜剧".
std::string subtitle(int seed) {
    return std::to_string(2010 + seed % 16) + " · " + std::string(kGenres[static_cast<std::size_t>(seed) % 12]) +
           " / " + std::string(kGenres[static_cast<std::size_t>(seed * 5 + 3) % 12]);
}

// Only the text is escaped; base and name go into the address as they are, so a name must already
// be fit for a URL path. An empty text leaves "title=" without a value.
std::string picture(const std::string& base, const std::string& name, const std::string& text, int w, int h) {
    return base + "/posters/" + name + ".png?title=" + ns::escapeUnreserved(text) + "&w=" + std::to_string(w) +
           "&h=" + std::to_string(h);
}

// The name has to match the pattern of the page route at the end of install(), which takes
// letters, digits, "_" and "-"; with any other character the address would miss that route.
std::string page(const std::string& base, const std::string& name) {
    return base + "/catalogue/pages/" + name + ".html";
}

// Live items go through the play routes' signed live dispatch, as a live channel of the service does.
std::string liveUrl(const std::string& base) {
    return PlayRoutes::signedLiveAddress(base);
}

// Most numbers in these answers travel as JSON strings, hence this short form.
std::string text(int value) {
    return std::to_string(value);
}

// --- The home answer (detail models; the dispatcher's jump codes) ---

struct HomeBlock {
    std::string_view name;
    std::string_view cate;
    // Given to every item of the block. The value 11 also changes the form of an item's current
    // episode in homeItem().
    int cid;
    // How many items homeBody() makes for the block. It has to stay at 53 or less, the seed step
    // between blocks in homeItem(), or neighbouring blocks would share seeds.
    int count;
    int stampnum;
};
// The position in this table carries meaning: homeJumpCode() and homeItem() test for blocks 0, 1,
// 2 and 7 by index, so moving a row moves the jump codes, the film or the series to another block.
constexpr std::array<HomeBlock, 8> kHomeBlocks = {{{"热播推荐", "", 1, 40, 6},
                                                   {"电影", "1", 1, 35, 3},
                                                   {"电视剧", "2", 2, 35, 12},
                                                   {"动漫", "5", 5, 30, 0},
                                                   {"综艺", "11", 11, 30, 4},
                                                   {"纪录片", "16", 16, 28, 0},
                                                   {"体育", "4", 4, 25, 2},
                                                   {"直播", "", 3, 21, 0}}};

// The first block shows every jump code; the others mostly play, some open the detail pop-up; the live block
// plays live streams.
int homeJumpCode(int block, int item) {
    // Codes 1 to 7 all occur within one round of 16, with 2 taking nine places. The focus pictures
    // are items 0 to 5 of block 0 and so get 2, 1, 2, 3, 2 and 5.
    static constexpr std::array<int, 16> kMix = {2, 1, 2, 3, 2, 5, 2, 6, 2, 4, 2, 7, 2, 2, 2, 1};
    if (block == 0) {
        return kMix[static_cast<std::size_t>(item) % kMix.size()];
    }
    if (block == 7) {
        return 6;
    }
    // Items 3, 7, 11 and so on get 1. Item 0 gets 2, which the film and the series in homeItem()
    // depend on, since their episode counts are set only for code 2.
    return item % 4 == 3 ? 1 : 2;
}

ns::Value homeItem(const std::string& base, int block, int item, int cid) {
    // Blocks lie 53 apart and none has more than 40 items, so a seed belongs to one block and
    // item. The highest, 7 * 53 + 20 = 391, also stays within the range where titles do not
    // repeat.
    const int seed = block * 53 + item;
    const int at = homeJumpCode(block, item);
    // A playing item is a single video when its position leaves 2 on division by 3, otherwise an
    // album. Item 2 of block 0 has seed 2 and pick 2: id 200003, pid 100003 and the name "烟火之歌
    // 第1集".
    const bool video = at == 2 && item % 3 == 2;
    const bool series = block == 2 && item == 0; // the long series, to page through the player's episode panes
    const bool film = block == 1 && item == 0;   // the long film, to leave and resume
    const std::size_t pick = static_cast<std::size_t>(seed) % kPlayableAlbums.size();
    // The series and the film must be tested before the jump code, because they have code 2 as
    // well and would otherwise get a playable album's name.
    const std::string name = series    ? SeriesRoutes::kSeriesName
                             : film    ? PlayRoutes::kFilmName
                             : at == 2 ? playableName(pick, video)
                                       : title(seed);
    ns::Value pictures =
        ns::Value::dictionaryOf({{"400*300", picture(base, "home-" + text(block) + "-" + text(item), name, 400, 300)},
                                 {"1024*387", picture(base, "focus-" + text(seed), name, 1024, 387)}});
    // Made-up ids start at 300000, away from the playable ones, so an entry that does not play
    // cannot carry a playable id by accident.
    std::string id = at == 2 ? std::string(video ? kPlayableVideos[pick] : kPlayableAlbums[pick]) : text(300000 + seed);
    if (series) {
        id = SeriesRoutes::kSeriesAlbum;
    }
    if (film) {
        id = PlayRoutes::kFilmVideo;
    }
    // The episode values here follow from the seed and hold only for entries that do not play;
    // code 2 replaces them below. For cid 11 the current episode is eight digits, "201312" plus 10
    // to 27: item 3 gives "20131213", and starting at 10 keeps the width constant. The film is
    // type "3" like a video, though it gets no pid.
    ns::Value entry = ns::Value::dictionaryOf({
        {"id", id},
        {"nameCn", name},
        {"subTitle", subtitle(seed)},
        {"cid", text(cid)},
        {"type", video || film ? "3" : "1"},
        {"at", text(at)},
        {"play", "1"},
        {"jump", "0"},
        {"pay", item % 9 == 4 ? "1" : "0"},
        {"picCollections", pictures},
        {"episode", text(20 + seed % 30)},
        {"nowEpisodes", cid == 11 ? "201312" + text(10 + item % 18) : text(10 + seed % 20)},
        {"isEnd", item % 2 == 0 ? "1" : "0"},
        {"stamp", item % 7 == 1 ? "独播" : ""},
    });
    // A video's own id stands in "id", so its album is named separately; it comes from the same
    // pick to match the name.
    if (video) {
        entry.set("pid", std::string(kPlayableAlbums[pick]));
    }
    if (at == 2) { // the episode counts of what plays
        const std::string episodes = text(series ? SeriesRoutes::kSeriesEpisodes : film ? 1 : kPlayableEpisodes);
        entry.set("episode", episodes);
        entry.set("nowEpisodes", episodes);
        entry.set("isEnd", "1");
    }
    // Only codes 3, 5 and 6 need an address of their own. For the others the dictionary stays
    // empty and the entry goes out without an "atList" key.
    ns::Value atList = ns::Value::emptyDictionary();
    if (at == 3) {
        atList.set("at_3", ns::Value::dictionaryOf({{"url", page(base, "web-" + text(seed))}}));
    }
    if (at == 5) {
        atList.set("at_5", ns::Value::dictionaryOf({{"url", page(base, "inner-" + text(seed))}}));
    }
    if (at == 6) {
        atList.set("at_6", ns::Value::dictionaryOf({{"url_low", liveUrl(base)},
                                                    {"url_high", liveUrl(base)},
                                                    {"tm", "0"},
                                                    {"streamCode", PlayRoutes::kLiveStreamCode}}));
    }
    if (!atList.empty()) {
        entry.set("atList", atList);
    }
    return entry;
}

// --- Channel index answers (channel-API jump codes: 1 detail, 2 play, 3 live, 4 web, 5 in-app web) ---

constexpr std::array<std::string_view, 5> kChannelBlockNames = {"最新上线", "本周热播", "独家精选", "经典回顾",
                                                                "猜你喜欢"};
// Read by the same index as the block names and as the links in channelIndexBody(), so all three
// need one element per block. No size may exceed 17, the seed step between blocks in
// channelItem().
constexpr std::array<int, 5> kChannelBlockSizes = {15, 10, 7, 12, 9};

// The caller must have checked the channel, since std::stoi throws on a cid that is no number. The
// `focus` flag changes only which picture key is filled and whether the title goes into the
// picture.
ns::Value channelItem(const std::string& base, const std::string& cid, int block, int item, bool focus) {
    // Blocks are 17 apart and hold at most 15 items, so seeds differ within a channel. Channels
    // are only 31 apart and can overlap: channel 1, block 2, item 0 and channel 2, block 0, item 3
    // both get 65.
    const int seed = std::stoi(cid) * 31 + block * 17 + item;
    // Adding the block number shifts the mix by one place per block, so blocks do not start alike.
    // Focus items come in as block 9 and get 0, 2, 2 and 1. Code 0 adds no address to the entry.
    static constexpr std::array<int, 10> kMix = {2, 2, 1, 2, 3, 2, 4, 2, 5, 0};
    const int at = kMix[static_cast<std::size_t>(item + block) % kMix.size()];
    const std::size_t pick = static_cast<std::size_t>(seed) % kPlayableAlbums.size();
    const std::string name = at == 2 ? playableName(pick, false) : title(seed);
    // Unlike a home item, a playing entry here names the album and its video together, and its
    // name is always the album's. Other entries have a made-up pid and an empty vid.
    ns::Value entry = ns::Value::dictionaryOf({
        {"pid", at == 2 ? std::string(kPlayableAlbums[pick]) : text(300000 + seed)},
        {"vid", at == 2 ? std::string(kPlayableVideos[pick]) : ""},
        {"nameCn", name},
        {"subTitle", subtitle(seed)},
        {"cid", cid},
        {"type", item % 5 == 4 ? "3" : "1"},
        {"at", text(at)},
        {"episode", text(20 + seed % 30)},
        {"nowEpisodes", cid == "11" ? "201312" + text(10 + item % 18) : text(8 + seed % 30)},
        {"isEnd", item % 3 == 0 ? "1" : "0"},
        {"play", "1"},
        {"jump", "0"},
        {"pay", item % 6 == 5 ? "1" : "0"},
    });
    // Replaces the seed's episode counts with those of the album that really plays.
    if (at == 2) {
        entry.set("episode", text(kPlayableEpisodes));
        entry.set("nowEpisodes", text(kPlayableEpisodes));
        entry.set("isEnd", "1");
    }
    // Names the picture and, after "channel-", the web page of the item, so it may hold only
    // characters the page route accepts. Channel 1, block 0, item 6 gives "ch1-0-6".
    const std::string pictureName = "ch" + cid + "-" + text(block) + "-" + text(item);
    if (focus) { // the channel page writes the titles over its focus pictures itself
        entry.set("padPic", picture(base, pictureName, "", 984, 288));
    } else {
        entry.set("pic", picture(base, pictureName, name, 400, 300));
    }
    if (at == 3) {
        entry.set("streamUrl", liveUrl(base));
        entry.set("streamCode", PlayRoutes::kLiveStreamCode);
        entry.set("tm", "0");
    }
    if (at == 4 || at == 5) {
        entry.set("webUrl", page(base, "channel-" + pictureName));
    }
    return entry;
}

// An empty id means the whole channel: the filter list stays empty, and key and value are ignored.
ns::Value link(const std::string& cid, std::string_view key, std::string_view id, std::string_view value) {
    ns::Value filters = ns::Value::emptyArray();
    if (!id.empty()) {
        filters.append(ns::Value::dictionaryOf(
            {{"id", std::string(id)}, {"key", std::string(key)}, {"value", std::string(value)}}));
    }
    return ns::Value::dictionaryOf({{"cid", cid}, {"filter", filters}});
}

// A value that cannot be written becomes "{}", so the envelope around it is still valid JSON.
std::string written(const ns::Value& value) {
    return ns::JSONSerialization::write(value).value_or("{}");
}

// Both arguments are inserted unescaped, so body must be finished JSON and status plain text. The
// markid is the MD5 of the body: equal bodies give equal marks, and a changed body gives a new
// one.
std::string envelope(const std::string& status, const std::string& body) {
    return R"({"header":{"status":")" + status + R"(","markid":")" + ns::md5Hex(body) + R"("},"body":)" + body + "}";
}

// --- Filter rows and filtered lists ---

struct FilterValue {
    // The id is what comes back in a list address as the value of its row's key. "0" must not be
    // used for a real value, because filteredCount() reads it as no choice.
    std::string_view id;
    std::string_view name;
};
constexpr std::array<FilterValue, 3> kSortValues = {{{"1", "最新"}, {"2", "最热"}, {"3", "好评"}}};
constexpr std::array<FilterValue, 6> kAreaValues = {
    {{"50001", "内地"}, {"50002", "香港"}, {"50003", "台湾"}, {"50004", "美国"}, {"50005", "日本"}, {"50006", "韩国"}}};
// The id "1990" is the one choice that makes filteredCount() return 0, which gives a list with no
// results.
constexpr std::array<FilterValue, 5> kYearValues = {
    {{"2013", "2013"}, {"2012", "2012"}, {"2011", "2011"}, {"2010", "2010"}, {"1990", "更早"}}};
constexpr std::array<FilterValue, 4> kTypeValues = {
    {{"60001", "剧情"}, {"60002", "喜剧"}, {"60003", "动作"}, {"60004", "爱情"}}};

template <std::size_t N> ns::Value filterRow(std::string_view key, const std::array<FilterValue, N>& values) {
    ns::Value list = ns::Value::emptyArray();
    for (const auto& value : values) {
        list.append(ns::Value::dictionaryOf({{"id", std::string(value.id)}, {"name", std::string(value.name)}}));
    }
    return ns::Value::dictionaryOf({{"key", std::string(key)}, {"val", list}});
}

// The filter path's "key/id" pairs (the segments between the channel and "ph").
std::map<std::string, std::string> filterPairs(const std::string& path) {
    // "area/50001/type/60002/" becomes area = 50001 and type = 60002. Empty segments are dropped,
    // so extra slashes do no harm, but a key with an empty value would pair with the next key
    // instead. A key given twice keeps its last value.
    std::map<std::string, std::string> pairs;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            parts.push_back(part);
        }
        // The scan must stop here: npos + 1 wraps round to 0, and the loop would start over for
        // ever.
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // A last key without a value is left out, since i + 1 must still be a valid index.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        pairs[parts[i]] = parts[i + 1];
    }
    return pairs;
}

// --- Topics and charts ---

struct Entry {
    std::string_view id;
    std::string_view name;
    // May be 0: the entry is then found and answered with an empty video list, which differs from
    // an unknown id.
    int videos;
};
constexpr std::array<Entry, 4> kTopics = {
    {{"801", "冬日暖心电影", 8}, {"802", "经典武侠合集", 5}, {"803", "科幻新视界", 1}, {"804", "纪录片精选", 0}}};
constexpr std::array<Entry, 3> kCharts = {{{"901", "电影榜", 7}, {"902", "电视剧榜", 10}, {"903", "动漫榜", 4}}};
// The entry an empty id asks for.
constexpr std::string_view kDefaultTopic = "802";
constexpr std::string_view kDefaultChart = "901";

// The entry's id has to be a number, as it starts the seed for subtitles and genres. Entries
// longer than four videos go round the playable albums again, so item 4 is album 100001 once more,
// with a picture name of its own.
ns::Value entryVideos(const std::string& base, const Entry& entry) {
    ns::Value list = ns::Value::emptyArray();
    for (int i = 0; i < entry.videos; ++i) {
        const int seed = std::stoi(std::string(entry.id)) + i * 3;
        const std::size_t pick = static_cast<std::size_t>(i) % kPlayableAlbums.size();
        const std::string name = playableName(pick, false);
        // Scores go 7.5, 8.5, 0 and repeat, so every third video has the score "0".
        list.append(ns::Value::dictionaryOf({
            {"id", std::string(kPlayableAlbums[pick])},
            {"title", name},
            {"subtitle", subtitle(seed)},
            {"cid", i % 2 == 0 ? "1" : "5"},
            {"type", "1"},
            {"at", "2"},
            {"jump", "0"},
            {"icon", picture(base, "topic-" + std::string(entry.id) + "-" + text(i), name, 300, 400)},
            {"score", i % 3 == 2 ? "0" : text(7 + i % 3) + ".5"},
            {"director", "导演" + text(i)},
            {"actor", "演员" + text(i) + " 演员" + text(i + 1)},
            {"area", "内地"},
            {"subcate", std::string(kGenres[static_cast<std::size_t>(seed) % 12])},
        }));
    }
    return list;
}

// One pass over the table builds the answer: every entry goes into the navigation list, and the
// one asked for also becomes the block with its videos. An id that is not in the table gives "",
// which the route turns into status "2".
template <std::size_t N>
std::string entriesBody(const std::string& base, const std::array<Entry, N>& entries, const std::string& wanted,
                        std::string_view fallback, bool chart) {
    const std::string_view id = wanted.empty() ? fallback : std::string_view(wanted);
    const char* idKey = chart ? "cid" : "sid";
    const char* nameKey = chart ? "cname" : "sname";
    ns::Value nav = ns::Value::emptyArray();
    // Stays absent until an entry matches, and that is how the check after the loop tells an
    // unknown id from one that has no videos.
    ns::Value block;
    for (const auto& entry : entries) {
        nav.append(ns::Value::dictionaryOf({{idKey, std::string(entry.id)}, {nameKey, std::string(entry.name)}}));
        if (entry.id == id) {
            block = ns::Value::dictionaryOf({{idKey, std::string(entry.id)},
                                             {nameKey, std::string(entry.name)},
                                             {"video", entryVideos(base, entry)}});
            if (!chart) {
                block.set("subtitle", "专题 · " + std::string(entry.name));
            }
        }
    }
    if (block.isAbsentOrNull()) {
        return "";
    }
    return written(ns::Value::dictionaryOf({{"block", block}, {"nav", nav}}));
}

} // namespace

std::string CatalogueRoutes::filterBody() {
    ns::Value channels = ns::Value::emptyArray();
    for (const auto& channel : kChannels) {
        ns::Value rows = ns::Value::emptyArray();
        rows.append(filterRow("or", kSortValues));
        rows.append(filterRow("area", kAreaValues));
        rows.append(filterRow("year", kYearValues));
        // An empty row: shown nowhere.
        rows.append(ns::Value::dictionaryOf({{"key", "lang"}, {"val", ns::Value::emptyArray()}}));
        rows.append(filterRow("type", kTypeValues));
        channels.append(ns::Value::dictionaryOf(
            {{"cid", std::string(channel.cid)}, {"name", std::string(channel.name)}, {"filter", rows}}));
    }
    return written(ns::Value::dictionaryOf({{"filter", channels}}));
}

// Both listBody() and the list route use this count, so the total in an answer and the decision
// that a page is past the end agree. The sort key is not looked at. An area alone gives 45; an
// area with a type gives 45 / 3 + 2 = 17.
int CatalogueRoutes::filteredCount(const std::string& filterPath) {
    const auto pairs = filterPairs(filterPath);
    // Treats a missing key and the id "0" alike, as no choice.
    auto chosen = [&pairs](const std::string& key) {
        auto it = pairs.find(key);
        return it == pairs.end() || it->second == "0" ? std::string() : it->second;
    };
    // Comes first so that this year empties the list whatever area or type is chosen with it.
    if (chosen("year") == "1990") {
        return 0;
    }
    int count = kFilteredTotal;
    if (!chosen("area").empty()) {
        count = 45;
    }
    if (!chosen("type").empty()) {
        count = count / 3 + 2;
    }
    return count;
}

// Pages count from 1, so page 1 starts at item 0. The last page may be shorter, and a page past
// the end has an empty list while the totals stay.
std::string CatalogueRoutes::listBody(const std::string& base, const std::string& cid, const std::string& filterPath,
                                      int page, bool videos) {
    const int total = filteredCount(filterPath);
    ns::Value items = ns::Value::emptyArray();
    const int first = (page - 1) * kFilteredPageSize;
    for (int i = first; i < total && i < first + kFilteredPageSize; ++i) {
        // The path's hash, cut to 0 to 96, shifts only the subtitles. Names, ids and pictures
        // follow the position alone, so they are the same under every filter.
        const int seed = static_cast<int>(std::hash<std::string>{}(filterPath) % 97) + i;
        const std::size_t pick = static_cast<std::size_t>(i) % kPlayableAlbums.size();
        // Video lists always carry a vid; album lists leave it empty at odd positions.
        const bool playable = videos || i % 2 == 0;
        const std::string name = playableName(pick, videos);
        items.append(ns::Value::dictionaryOf({
            {"aid", std::string(kPlayableAlbums[pick])},
            {"vid", playable ? std::string(kPlayableVideos[pick]) : ""},
            {"name", name},
            {"subname", subtitle(seed)},
            {"category", cid},
            {"images",
             ns::Value::dictionaryOf({{"400*300", picture(base, "list-" + cid + "-" + text(i), name, 400, 300)}})},
            {"episodes", text(kPlayableEpisodes)},
            {"nowEpisodes", text(kPlayableEpisodes)},
            {"isEnd", "1"},
            {"play", "1"},
            {"jump", "0"},
            {"pay", i % 7 == 3 ? "1" : "0"},
            {"actor", "演员" + text(i % 9)},
        }));
    }
    // Both totals are sent for either kind of list and count all results, not those on the page.
    ns::Value body = ns::Value::dictionaryOf({{"album_count", text(total)}, {"video_count", text(total)}});
    body.set(videos ? "video_list" : "album_list", items);
    return written(body);
}

// An empty sid gives topic 802. Topic 804 is a normal answer with an empty video list.
std::string CatalogueRoutes::topicBody(const std::string& base, const std::string& sid) {
    return entriesBody(base, kTopics, sid, kDefaultTopic, false);
}

std::string CatalogueRoutes::chartBody(const std::string& base, const std::string& cid) {
    return entriesBody(base, kCharts, cid, kDefaultChart, true);
}

// The token itself sets the answer: "vip:5" gives a user with "5" days left. Any other token, an
// empty one included, gives a bean without a uid and with a chkvipday of 0.
std::string CatalogueRoutes::userByTokenBody(const std::string& token) {
    const std::string prefix = "vip:";
    if (token.rfind(prefix, 0) != 0) {
        return written(ns::Value::dictionaryOf({{"bean", ns::Value::dictionaryOf({{"chkvipday", 0.0}})}}));
    }
    ns::Value info = ns::Value::dictionaryOf({{"lastdays", token.substr(prefix.size())}});
    ns::Value list = ns::Value::emptyArray();
    list.append(info);
    return written(ns::Value::dictionaryOf(
        {{"bean",
          ns::Value::dictionaryOf({{"uid", "10001"}, {"chkvipday", double(kVipWarningDays)}, {"vipinfo", list}})}}));
}

// Pages hold 30 apps and count from 1. Channel 11 with 45 apps has 30 on page 1 and 15 on page 2;
// page 3 would start at 60 and gives "".
std::string CatalogueRoutes::exchangeBody(const std::string& base, const std::string& exchid, int pageNumber) {
    struct ExchangeChannel {
        std::string_view id;
        std::string_view name;
        int total;
    };
    static constexpr std::array<ExchangeChannel, 3> kExchangeChannels = {
        {{"11", "精品应用", 45}, {"12", "热门游戏", 7}, {"13", "生活工具", 29}}};
    // An empty id asks for the first channel, and the answer's "exchid" then names the channel
    // that was really used.
    const std::string id = exchid.empty() ? std::string(kExchangeChannels[0].id) : exchid;
    const ExchangeChannel* channel = nullptr;
    for (const auto& c : kExchangeChannels) {
        if (c.id == id) {
            channel = &c;
        }
    }
    if (!channel || pageNumber < 1 || (pageNumber - 1) * 30 >= channel->total) {
        return "";
    }
    ns::Value apps = ns::Value::emptyArray();
    for (int i = (pageNumber - 1) * 30; i < channel->total && i < pageNumber * 30; ++i) {
        const std::string name = std::string(channel->name) + " " + text(i + 1);
        // App 6 of every channel has an address the system must not be handed.
        const std::string url = i == 5 ? std::string("file:///etc/hosts") : page(base, "app-" + id + "-" + text(i));
        apps.append(ns::Value::dictionaryOf({{"name", name},
                                             {"desc", subtitle(i)},
                                             {"icon", picture(base, "app-" + id + "-" + text(i), name, 64, 64)},
                                             {"url", url}}));
    }
    ns::Value body = ns::Value::dictionaryOf(
        {{"exchange", ns::Value::dictionaryOf({{"data", apps}, {"exchid", id}, {"total", text(channel->total)}})}});
    // The channel list and the focus pictures come with page 1 only; later pages bring just more
    // apps.
    if (pageNumber == 1) {
        ns::Value channels = ns::Value::emptyArray();
        for (const auto& c : kExchangeChannels) {
            channels.append(ns::Value::dictionaryOf({{"name", std::string(c.name)}, {"exchid", std::string(c.id)}}));
        }
        ns::Value focus = ns::Value::emptyArray();
        // The fourth focus entry has a phone address instead of a web page.
        for (int i = 0; i < 4; ++i) {
            focus.append(ns::Value::dictionaryOf(
                {{"name", "推荐 " + text(i + 1)},
                 {"icon", picture(base, "exchange-focus-" + text(i), "推荐 " + text(i + 1), 512, 230)},
                 {"url", i == 3 ? std::string("tel:10086") : page(base, "focus-" + text(i))}}));
        }
        body.set("exchangechannel", channels);
        body.set("exchangefocus", focus);
    }
    return written(body);
}

std::string CatalogueRoutes::homeBody(const std::string& base) {
    ns::Value focus = ns::Value::emptyArray();
    for (int i = 0; i < 6; ++i) {
        // Focus entries are items of block 0, so they repeat its first six ids and names, with the
        // cid going round 1, 2 and 3.
        ns::Value item = homeItem(base, 0, i, 1 + i % 3);
        ns::Value pictures = item.value("picCollections");
        // Replaces the wide picture with one named for the focus row. The title is read back from
        // the item so that the picture shows the same name as the entry.
        pictures.set("1024*387", picture(base, "home-focus-" + text(i), item.text("nameCn"), 1024, 387));
        item.set("picCollections", pictures);
        focus.append(item);
    }
    ns::Value blocks = ns::Value::emptyArray();
    for (std::size_t b = 0; b < kHomeBlocks.size(); ++b) {
        const HomeBlock& block = kHomeBlocks[b];
        ns::Value items = ns::Value::emptyArray();
        for (int i = 0; i < block.count; ++i) {
            // The table index is passed on as the block number, which selects the special items
            // and jump codes.
            items.append(homeItem(base, static_cast<int>(b), i, block.cid));
        }
        blocks.append(ns::Value::dictionaryOf({{"cname", std::string(block.name)},
                                               {"cate", std::string(block.cate)},
                                               {"islink", "0"},
                                               {"ismask", "0"},
                                               {"stampnum", text(block.stampnum)},
                                               {"video", items}}));
    }
    ns::Value boot = ns::Value::emptyArray();
    // All four size keys share one 1024 x 768 picture. Of the two entries only the first has
    // "settop" set.
    for (int i = 0; i < 2; ++i) {
        const std::string url = picture(base, "boot-" + text(i), "悦映 · 开机画面", 1024, 768);
        boot.append(ns::Value::dictionaryOf({{"800*1280", url},
                                             {"1024*768", url},
                                             {"640*960", url},
                                             {"640*1136", url},
                                             {"pushpic_starttime", "2013-01-01 00:00:00"},
                                             {"pushpic_endtime", "2037-12-31 23:59:59"},
                                             {"settop", i == 0 ? "1" : "0"},
                                             {"type", "1"},
                                             {"id", text(500 + i)}}));
    }
    ns::Value pop = ns::Value::dictionaryOf(
        {{"pid", std::string(kPlayableAlbums[0])},
         {"vid", std::string(kPlayableVideos[0])},
         {"title", "今日推荐：" + playableName(0, false)},
         {"subTitle", subtitle(7)},
         {"picCollections",
          ns::Value::dictionaryOf({{"400*300", picture(base, "pop", playableName(0, false), 400, 300)}})},
         {"type", "1"}});
    return written(
        ns::Value::dictionaryOf({{"block", blocks}, {"bootimg", boot}, {"focuspic", focus}, {"popinfo", pop}}));
}

// Compares the text exactly, so "01" is not channel 1. The index route and the filtered lists both
// refuse a channel that fails here.
bool CatalogueRoutes::hasChannelIndex(const std::string& cid) {
    for (const auto& channel : kChannels) {
        if (channel.cid == cid) {
            return true;
        }
    }
    return false;
}

// The check keeps an unknown cid away from std::stoi in channelItem(). The route makes the same
// check earlier, because from "{}" alone it could not choose status "2".
std::string CatalogueRoutes::channelIndexBody(const std::string& base, const std::string& cid) {
    if (!hasChannelIndex(cid)) {
        return "{}";
    }
    ns::Value focus = ns::Value::emptyArray();
    for (int i = 0; i < 4; ++i) {
        // Block number 9 lies outside the real blocks 0 to 4, which keeps the focus pictures'
        // names apart from theirs.
        focus.append(channelItem(base, cid, 9, i, true));
    }
    // A neighbouring channel for the block that links elsewhere.
    const std::string other = cid == "1" ? "2" : "1";
    // One link for each block, in block order: newest, most popular, newest of the other channel,
    // the whole channel without a filter, and best rated. The array is indexed without a check, so
    // a new block needs a link here as well.
    const ns::Value links[] = {link(cid, "or", "1", "最新"), link(cid, "or", "2", "最热"),
                               link(other, "or", "1", "最新"), link(cid, "", "", ""), link(cid, "or", "3", "好评")};
    ns::Value blocks = ns::Value::emptyArray();
    for (std::size_t b = 0; b < kChannelBlockNames.size(); ++b) {
        ns::Value items = ns::Value::emptyArray();
        for (int i = 0; i < kChannelBlockSizes[b]; ++i) {
            items.append(channelItem(base, cid, static_cast<int>(b), i, false));
        }
        blocks.append(ns::Value::dictionaryOf({{"name", std::string(kChannelBlockNames[b])},
                                               {"limit", text(kChannelBlockSizes[b])},
                                               {"blockContent", items},
                                               {"linkProperty", links[b]},
                                               {"linkProperty1", link(cid, "", "", "")}}));
    }
    return written(ns::Value::dictionaryOf({{"focuspic", focus}, {"block", blocks}}));
}

// Gives code outside this namespace the same title that an entry with this seed gets.
std::string CatalogueRoutes::generatedTitle(int seed) {
    return title(seed);
}

void CatalogueRoutes::install(DemoService& service) {
    // The bodies below name pictures under /posters/, so the poster routes are set up along with
    // them.
    PosterRoutes::install(service);
    const DemoService* owner = &service; // the routes live and die with the service
    // The base address is read at each request rather than now, so the links in a body use the
    // value the service has at that time.
    service.addRoute(
        "*", R"(/android/mod/mob/ctl/index/act/index(/.*)?\.mindex\.html)",
        [owner](const Request&, Response& response) { response.setJSON(envelope("1", homeBody(owner->baseURL()))); });
    service.addRoute("*", R"(/android/mod/mob/ctl/channelindex/act/index/cid/([^/]+)(/.*)?\.mindex\.html)",
                     [owner](const Request& request, Response& response) {
                         const std::string& cid = request.captures.at(0);
                         if (!hasChannelIndex(cid)) {
                             response.setJSON(envelope("2", "{}"));
                             return;
                         }
                         response.setJSON(envelope("1", channelIndexBody(owner->baseURL(), cid)));
                     });
    // Captures count from 0: "top" or "special", the whole optional part, its key, and the id.
    // Without the optional part the id is empty and the default entry is served. The first capture
    // alone decides between chart and topic, not the key.
    service.addRoute("*",
                     R"(/android/mod/minfo/ctl/(top|special)/act/index(/(cid|sid)/([^/]+))?/pcode/.*\.mindex\.html)",
                     [owner](const Request& request, Response& response) {
                         const std::string& id = request.captures.at(3);
                         const std::string body = request.captures.at(0) == "top" ? chartBody(owner->baseURL(), id)
                                                                                  : topicBody(owner->baseURL(), id);
                         response.setJSON(body.empty() ? envelope("2", "{}") : envelope("1", body));
                     });
    service.addRoute("*", R"(/android/dynamic\.php)", [](const Request& request, Response& response) {
        auto param = [&request](const std::string& key) {
            auto it = request.params.find(key);
            return it == request.params.end() ? std::string() : it->second;
        };
        // Other requests share this address, so all but the token lookup are passed on to the
        // remaining routes.
        if (param("mod") != "passport" || param("act") != "getUserByTk") {
            response.passOn = true;
            return;
        }
        // This answer goes out without an envelope.
        response.setJSON(userByTokenBody(param("tk")));
    });
    // Capture 1 is the channel without its "/exchid/" prefix, empty when that part is left out;
    // capture 2 is the page.
    service.addRoute("*", R"(/android/mod/mob/ctl/exchange/act/index(/exchid/([^/]+))?/page/(\d+)/.*\.mindex\.html)",
                     [owner](const Request& request, Response& response) {
                         const std::string body =
                             exchangeBody(owner->baseURL(), request.captures.at(1), std::stoi(request.captures.at(2)));
                         response.setJSON(body.empty() ? envelope("2", "{}") : envelope("1", body));
                     });
    service.addRoute("*", R"(/android/mod/mob/ctl/filter/act/index(/.*)?\.mindex\.html)",
                     [](const Request&, Response& response) { response.setJSON(envelope("1", filterBody())); });
    // ".../listalbum/act/index/src/1/cg/2/area/50001/ph/x/pn/2/..." gives "album", "2",
    // "area/50001/" and "2". The optional "pt" part is a group without a capture; an ordinary
    // group there would move the page number from capture 3 to 4.
    service.addRoute(
        "*",
        R"(/android/mod/mob/ctl/list(album|video)/act/index/src/1/cg/([^/]+)/(.*)ph/[^/]*/(?:pt/[^/]*/)?pn/(\d+)/.*)",
        [owner](const Request& request, Response& response) {
            const bool videos = request.captures.at(0) == "video";
            const std::string& cid = request.captures.at(1);
            const std::string& filterPath = request.captures.at(2);
            const int page = std::stoi(request.captures.at(3));
            // A page is past the end when its first position is not below the count. With a count
            // of 0 this already holds for page 1, so an empty result also gets status "2".
            if (!hasChannelIndex(cid) || filteredCount(filterPath) <= (page - 1) * kFilteredPageSize) {
                response.setJSON(envelope("2", "{}"));
                return;
            }
            response.setJSON(envelope("1", listBody(owner->baseURL(), cid, filterPath, page, videos)));
        });
    // The name goes into the HTML unescaped, and the pattern is what keeps markup characters out
    // of it; a wider pattern would need escaping here.
    service.addRoute("GET", "/catalogue/pages/([A-Za-z0-9_-]+)\\.html", [](const Request& request, Response& response) {
        response.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>悦映</title></head><body><h1>" +
                        request.captures.at(0) + "</h1><p>演示页面</p></body></html>";
        response.contentType = "text/html; charset=utf-8";
    });
}

} // namespace demo
