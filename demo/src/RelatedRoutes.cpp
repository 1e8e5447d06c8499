/*
 * Serves the fixed texts of nine demo albums in two ways: as fields merged into the details other
 * routes answer, and as a list of related albums on a route of its own. Both look the album up in
 * one constant table, which the search index also reads through the public methods. Nothing
 * changes after start, so no lock is needed. The route takes the album from the request path,
 * picks a status and wraps the body in a checksummed envelope.
 */
#include "demo/src/RelatedRoutes.h"

#include "demo/src/DetailRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"

#include <array>
#include <regex>
#include <string>

namespace demo {

namespace {

// The views point at string literals, so a row owns nothing and can be shared freely. `starring`
// holds names parted by single spaces, which the search index splits into stars.
struct Introduction {
    std::string_view id;
    std::string_view title;
    std::string_view cid;
    std::string_view score;
    std::string_view directory;
    std::string_view starring;
    std::string_view area;
    std::string_view releaseDate;
    std::string_view subCategory;
    std::string_view tagline;
    std::string_view description;
};

// Ids must be unique, since a lookup stops at the first match. `id` and `releaseDate` must be
// plain digits: the search index converts both with std::stoi, which throws on other text.
constexpr std::array<Introduction, 9> kIntroductions = {{
    {"100001", "春潮往事", "2", "8.6", "林远舟", "苏晚晴 顾北辰 周子墨", "内地", "2013", "剧情 年代",
     "江南小镇三代人的悲欢",
     "民国初年，江南水乡的沈家绸庄在战乱与变革中几经沉浮。长女沈知秋在家族危难之际接过"
     "祖业，与青梅竹马的船工之子一道，守住了一家人的生计，也守住了小镇的春天。"},
    {"100002", "孤城传奇", "2", "8.9", "韩山", "陆铮 白芷 秦川", "内地", "2012", "古装 武侠", "边关孤城里的一场守望",
     "北境孤城被围九十日，守将之女与一位来历不明的剑客联手，在城中查出内奸，"
     "又在风雪之夜打开一条求援之路。"},
    {"100003", "烟火之歌", "3", "7.8", "", "何小满 乔一 林朵朵", "内地", "2013", "音乐 真人秀", "走进街巷的音乐综艺",
     "每期三位歌手走进一座城市的老街，用一天时间与街坊们合作完成一首歌，"
     "在夜晚的烟火下唱给整条街听。"},
    {"100004", "青衫密码", "2", "8.3", "周砚", "陈默 夏知微 唐逸", "内地", "2013", "悬疑 谍战", "书院里的密码战",
     "抗战时期，一所迁往西南的书院里藏着敌我双方的密码人员。青年教员陈默在讲台与电台之间"
     "周旋，破译一份份藏在诗词里的情报。"},
    {"100005", "长河岁月", "2", "9.1", "吴川", "江一帆 罗兰 许岩", "内地", "2011", "剧情 家庭", "一条大河边的半个世纪",
     "从五十年代到新世纪，黄河岸边一个村庄的两户人家，在一次次的分离与重逢中"
     "走过半个世纪，一百二十一集讲述普通人的坚韧与温情。"},
    {"100009", "付费影院", "2", "7.2", "赵启", "孟凡 温雅", "香港", "2012", "动作", "演示用的付费影片",
     "一部仅供演示的付费影片：当前地区不可播放。"},
    {"100011", "会员剧场", "2", "8.0", "钱塘", "宋雨 方舟", "内地", "2013", "爱情", "会员专享影片",
     "会员可观看完整影片，非会员可试看前几分钟。"},
    {"100012", "单点影院", "2", "7.9", "孙立", "叶青 高远", "美国", "2013", "科幻", "单片点播影片",
     "一部需要单独购买或使用观影券的影片，购买后四十八小时内可重复观看。"},
    {"100013", "停售影院", "2", "6.5", "李然", "张弛", "内地", "2010", "喜剧", "已停售的影片",
     "这部影片暂时无法购买。"},
}};

// What the related answer offers: the playable demo albums and the two paid ones.
constexpr std::array<std::string_view, 7> kRelatedAlbums = {"100001", "100002", "100003", "100004",
                                                            "100005", "100011", "100012"};

// The pointer refers to the constant table and stays valid for the whole run; null means the id
// has no introduction.
const Introduction* introductionOf(std::string_view id) {
    for (const auto& intro : kIntroductions) {
        if (intro.id == id) {
            return &intro;
        }
    }
    return nullptr;
}

std::string s(std::string_view text) {
    return std::string(text);
}

// The body is written once, and that same text is both hashed and sent. Writing it a second time
// for the answer could give other bytes than the "markid" covers.
void answerEnvelope(Response& response, const std::string& status, const ns::Value& body) {
    std::string text = ns::JSONSerialization::write(body).value_or("{}");
    ns::Value header = ns::Value::dictionaryOf({{"status", status}, {"markid", ns::md5Hex(text)}});
    response.setJSON("{\"header\":" + ns::JSONSerialization::write(header).value_or("{}") + ",\"body\":" + text + "}");
}

// The title is Chinese text inside a query string, so it is percent-escaped; the id comes from the
// table and goes in as it is.
ns::Value relatedItem(const std::string& base, const Introduction& intro) {
    const std::string poster =
        base + "/posters/r" + s(intro.id) + ".png?w=250&h=188&title=" + ns::escapeUnreserved(s(intro.title));
    return ns::Value::dictionaryOf({{"id", s(intro.id)},
                                    {"title", s(intro.title)},
                                    {"subname", s(intro.tagline)},
                                    {"picHT", poster},
                                    {"picST", poster},
                                    {"type", "1"},
                                    {"jump", "0"},
                                    {"pidname", s(intro.title)}});
}

// The order of the tests matters: album 100013 is in the table too, so it must be caught before
// the lookup or it would get an ordinary list. Album 100009 passes the lookup and gets status "1"
// with an empty list.
void answerRelated(const std::string& base, const std::string& album, Response& response) {
    if (album == RelatedRoutes::kFailingRelatedAlbum) {
        answerEnvelope(response, "3", ns::Value::emptyDictionary());
        return;
    }
    if (!introductionOf(album) && DetailRoutes::seedOfTitle(album) < 0) {
        answerEnvelope(response, "2", ns::Value::emptyDictionary());
        return;
    }
    ns::Value items = ns::Value::emptyArray();
    if (album != RelatedRoutes::kNoRelatedAlbum) {
        for (auto id : kRelatedAlbums) {
            if (id != album) {
                // The lookup cannot give null here, because all of kRelatedAlbums are in the
                // table; keep that so when adding an id. Album 100001 gets the six others, a
                // generated title gets all seven.
                items.append(relatedItem(base, *introductionOf(id)));
            }
        }
    }
    answerEnvelope(response, "1", ns::Value::dictionaryOf({{"r", items}}));
}

} // namespace

// An `albumId` that is empty or "0" means `id` is itself an album. Otherwise `id` is a video and
// the texts come from its album, so introduction("210003", "100003") reads row 100003 and
// introduction("100003") reads the same row but keeps the general description.
ns::Value RelatedRoutes::introduction(std::string_view id, std::string_view albumId) {
    const bool video = !albumId.empty() && albumId != "0";
    const Introduction* intro = introductionOf(video ? albumId : id);
    if (!intro) {
        return ns::Value::emptyDictionary();
    }
    ns::Value fields = ns::Value::dictionaryOf({{"cid", s(intro->cid)},
                                                {"score", s(intro->score)},
                                                {"directory", s(intro->directory)},
                                                {"starring", s(intro->starring)},
                                                {"area", s(intro->area)},
                                                {"releaseDate", s(intro->releaseDate)},
                                                {"subCategory", s(intro->subCategory)},
                                                {"tag", s(intro->tagline)},
                                                {"description", s(intro->description)}});
    // A show's episodes each have their own guests.
    if (video && intro->cid == "3") {
        static constexpr std::array<std::string_view, 3> kGuests = {"何小满、乔一", "林朵朵、何小满", "乔一、林朵朵"};
        // The demo's videos 20000k, 21000k and 22000k are episodes 1, 2 and 3.
        const std::size_t episode = id.size() > 1 && id[1] >= '0' && id[1] <= '2' ? std::size_t(id[1] - '0') : 0;
        // Replaces the album's description set above. Video 210003 has '1' as its second
        // character, so `episode` is 1 and the text names episode 2 with the second pair of
        // guests; an id with no digit from 0 to 2 there counts as episode 1.
        fields.set("description", "第" + std::to_string(episode + 1) + "期：" + s(kGuests[episode]) +
                                      "走进老街，与街坊们合唱一首新歌，在夜晚的烟火下唱给整条街听。");
    }
    return fields;
}

std::vector<std::string> RelatedRoutes::introducedAlbums() {
    std::vector<std::string> ids;
    for (const auto& intro : kIntroductions) {
        ids.push_back(s(intro.id));
    }
    return ids;
}

std::string RelatedRoutes::titleOf(std::string_view id) {
    const Introduction* intro = introductionOf(id);
    return intro ? s(intro->title) : std::string();
}

// Both ids are read before the first field is written. An id without an introduction gives no
// keys, so the body is left as it was.
void RelatedRoutes::addIntroduction(ns::Value& body) {
    const std::string id = body.text("id");
    const ns::Value fields = introduction(id, body.text("pid"));
    for (const auto& key : fields.keys()) {
        body.set(key, fields.value(key));
    }
}

void RelatedRoutes::install(DemoService& service) {
    const DemoService* owner = &service; // the route lives and dies with the service
    static const std::regex kAlbum(R"(/pid/([^/]+))");
    service.addRoute("*", R"(/android/mod/minfo/ctl/recommend/act/video(/.*)?\.mindex\.html)",
                     [owner](const Request& request, Response& response) {
                         std::smatch match;
                         // A path without "/pid/" leaves the id empty, which matches no row of the
                         // table.
                         const std::string album =
                             std::regex_search(request.path, match, kAlbum) ? match[1].str() : std::string();
                         answerRelated(owner->baseURL(), album, response);
                     });
}

} // namespace demo
