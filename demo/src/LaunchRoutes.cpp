/*
 * Serves three fixed answers: the channel list, a country and a ping. The channel tables are
 * compile-time data that channelList turns into a value tree, channelListAnswer serialises, and
 * envelope wraps with a header holding a digest of the body. Nothing is stored between requests,
 * so the handlers share only constants and need no lock.
 */
#include "demo/src/LaunchRoutes.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"

namespace demo {

namespace {

struct Channel {
    const char* mzcid;
    const char* name;
    const char* subtitle;
    int type;
};

// The service's channels in bar order: ids and names as the service gives them.
constexpr Channel kChannels[] = {
    {"2", "电视剧", "热播剧集", 1},  {"1", "电影", "院线大片", 1},    {"5", "动漫", "新番连载", 1},
    {"11", "综艺", "综艺娱乐", 1},   {"3", "娱乐", "明星八卦", 2},    {"4", "体育", "赛事集锦", 2},
    {"1000", "会员", "会员专享", 1}, {"16", "纪录片", "人文历史", 1}, {"17", "公开课", "名校课程", 1},
    {"20", "风尚", "时尚生活", 2},   {"22", "财经", "财经资讯", 2},   {"14", "汽车", "新车评测", 2},
    {"23", "旅游", "环球旅行", 2},   {"1005", "亲子", "少儿乐园", 1}, {"9", "音乐", "音乐现场", 2},
    {"1004", "NBA", "篮球赛事", 1},
};

// Fewer channels in another order, and one entry of a type the app does not list.
constexpr Channel kChangedChannels[] = {
    {"1", "电影", "院线大片", 1},  {"2", "电视剧", "热播剧集", 1},  {"11", "综艺", "综艺娱乐", 1},
    {"9", "音乐", "音乐现场", 2},  {"88", "微电影", "短片精选", 2}, {"5", "动漫", "新番连载", 1},
    {"99", "专栏", "图文专栏", 3}, {"1000", "会员", "会员专享", 1},
};

// The array is taken by reference to keep its length N, so tables of different sizes share this
// one function. The loop numbers cid by position from 1 while mzcid keeps the table's id: the
// fourth entry of kChannels goes out with cid "4" and mzcid "11".
template <std::size_t N> ns::Value channelList(const Channel (&channels)[N]) {
    ns::Value list = ns::Value::arrayOf({});
    int cid = 1;
    for (const auto& c : channels) {
        list.append(ns::Value::dictionaryOf({{"cid", std::to_string(cid++)},
                                             {"mzcid", std::string(c.mzcid)},
                                             {"name", std::string(c.name)},
                                             {"subtitle", ns::Value::arrayOf({ns::Value(std::string(c.subtitle))})},
                                             {"pic", std::string()},
                                             {"type", std::to_string(c.type)}}));
    }
    return ns::Value::dictionaryOf({{"channel", list}});
}

// The body goes in as the very text that was hashed; serialising it a second time could change the
// bytes, and markid would no longer match.
std::string envelope(const std::string& bodyJSON) {
    auto header =
        ns::JSONSerialization::write(ns::Value::dictionaryOf({{"status", "1"}, {"markid", ns::md5Hex(bodyJSON)}}));
    return "{\"header\":" + header.value_or("{}") + ",\"body\":" + bodyJSON + "}";
}

} // namespace

std::string LaunchRoutes::channelListAnswer(int variant) {
    // A variant other than 1 gives the full list.
    const ns::Value body = variant == 1 ? channelList(kChangedChannels) : channelList(kChannels);
    return envelope(ns::JSONSerialization::write(body).value_or("{}"));
}

void LaunchRoutes::install(DemoService& service) {
    service.addRoute("*", kChannelListPattern,
                     [](const Request&, Response& response) { response.setJSON(channelListAnswer(0)); });
    service.addRoute("GET", "/android/getipgeo",
                     [](const Request&, Response& response) { response.setJSON(R"({"userCountry": "CN"})"); });
    service.addRoute("GET", "/ping/[0-9a-f]{32}/", [](const Request&, Response& response) {
        response.status = 200;
        response.contentType = "text/plain; charset=utf-8";
        response.body = "ok";
    });
}

} // namespace demo
