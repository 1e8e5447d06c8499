/*
 * Plays the membership pages and voucher account from fixed data, choosing the case by the user id
 * or name in the request. One route receives the module requests, picks an answer by mod, ctl and
 * act, and passes on the rest. The page answers go out in an envelope with a digest, the voucher
 * answers as bare JSON, so a new answer has to use the matching helper. Nothing is kept between
 * requests; only the voucher dates change, as they are counted from the current time.
 */
#include "demo/src/MembershipRoutes.h"

#include "demo/src/DemoAnswers.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace demo {

namespace {

constexpr std::int64_t kDayMs = 86400000;

std::int64_t nowMs() {
    // This is the system clock in milliseconds, so voucher dates follow real time.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Hashes the same text it sends, so the digest in the header fits the body byte for byte.
void answerEnvelope(Response& response, const ns::Value& body) {
    const std::string text = ns::JSONSerialization::write(body).value_or("{}");
    ns::Value header = ns::Value::dictionaryOf({{"status", "1"}, {"markid", ns::md5Hex(text)}});
    response.setJSON("{\"header\":" + ns::JSONSerialization::write(header).value_or("{}") + ",\"body\":" + text + "}");
}

// Sends the value without header or digest; the voucher answers carry their own "code" field
// instead.
void answerFlat(Response& response, const ns::Value& answer) {
    response.setJSON(ns::JSONSerialization::write(answer).value_or("{}"));
}

std::string poster(const std::string& base, const std::string& name, const std::string& title, int w, int h) {
    // The title is escaped because it is Chinese text inside a query; left raw, a "&" in it would
    // also cut the title short.
    return base + "/posters/" + name + ".png?title=" + ns::escapeUnreserved(title) + "&w=" + std::to_string(w) +
           "&h=" + std::to_string(h);
}

ns::Value film(const std::string& base, const std::string& at, const std::string& pid, const std::string& vid,
               const std::string& type, const std::string& cid, const std::string& name, const std::string& subTitle) {
    // A film is known by pid, or by vid when pid is blank or "0": pid "0" with vid "200020" gives
    // the picture name "vip200020". Without this, films lacking a pid would share one picture.
    const std::string id = pid.empty() || pid == "0" ? vid : pid;
    const std::string picture = poster(base, "vip" + id, name, 368, 368);
    return ns::Value::dictionaryOf({{"at", at},
                                    {"pid", pid},
                                    {"vid", vid},
                                    {"type", type},
                                    {"cid", cid},
                                    {"nameCn", name},
                                    {"subTitle", subTitle},
                                    {"padPic", picture},
                                    {"pic", picture},
                                    {"pic_200_150", picture},
                                    {"pay", "1"}});
}

ns::Value videoList(const std::string& base) {
    // Five films stand against the limit of "4" that the block announces, so a client that
    // respects the limit leaves out the last, as its subtitle says.
    ns::Value exclusive = ns::Value::arrayOf({
        film(base, "1", "100011", "", "1", "1", "会员剧场", "会员免费看"),
        film(base, "1", "100012", "", "1", "1", "单点影院", "观影券可看"),
        film(base, "1", "100001", "", "1", "1", "清晨的海", "会员抢先看"),
        film(base, "1", "100002", "", "1", "1", "城市灯火", "高清独播"),
        film(base, "1", "100003", "", "1", "1", "远山", "第五部不显示"),
    });
    ns::Value series = ns::Value::arrayOf({
        film(base, "1", "100005", "", "1", "2", "长河", "121集全"),
        film(base, "1", "100004", "", "1", "2", "北方的雪", "独家首播"),
    });
    // This block mixes two shapes: a live entry with a stream address and code, and a film entry
    // with pid "0" that is identified by its vid.
    ns::Value live = ns::Value::arrayOf({
        ns::Value::dictionaryOf({{"at", "3"},
                                 {"cid", "1004"},
                                 {"nameCn", "会员直播厅"},
                                 {"streamUrl", base + "/media/live/index.m3u8"},
                                 {"streamCode", "qiro-live-1"},
                                 {"tm", "0"},
                                 {"pic", poster(base, "viplive", "LIVE", 368, 368)}}),
        film(base, "2", "0", "200020", "3", "1", "长夜航程", "立即播放"),
    });
    // Wraps a list with its name and link. The filter is set only on request, so blocks without
    // one lack the key altogether rather than carrying an empty list.
    auto block = [](const std::string& name, const std::string& cid, bool filters, ns::Value content) {
        ns::Value link = ns::Value::dictionaryOf({{"cid", cid}});
        if (filters) {
            link.set("filter",
                     ns::Value::arrayOf({ns::Value::dictionaryOf({{"id", "1"}, {"key", "pay"}, {"value", "1"}})}));
        }
        return ns::Value::dictionaryOf(
            {{"name", name}, {"limit", "4"}, {"linkProperty", link}, {"blockContent", std::move(content)}});
    };
    return ns::Value::dictionaryOf(
        {{"block", ns::Value::arrayOf({block("会员独享", "1000", true, exclusive),
                                       block("会员热播剧", "2", false, series), block("会员直播", "", false, live)})}});
}

// Both variants have the same shape and differ in the name, the address and the promotion picture.
ns::Value package(const std::string& base, bool senior) {
    const std::string name = senior ? "会员TV版" : "会员移动版";
    ns::Value focus = ns::Value::dictionaryOf(
        {{"Url", base + "/vip/" + (senior ? "tv" : "mobile")},
         {"padPic", poster(base, senior ? "vip_tv_promotion" : "vip_mobile_promotion", name + "限时优惠", 1560, 280)},
         {"mobilePic", poster(base, "vip_phone", name, 640, 200)},
         {"pic1", poster(base, "vip_pic1", name, 640, 200)}});
    ns::Value info =
        ns::Value::dictionaryOf({{"name", name}, {"content", ns::Value::arrayOf({"免费独享会员片库", "播放无广告"})}});
    return ns::Value::dictionaryOf({{"focusInfo", focus}, {"supperInfo", info}});
}

// The member's batches: one a month back in time, the newest first.
ns::Value batch(int index, std::int64_t now) {
    // Index 0 is the one expired batch: its end lies one day back, while index 1 ends in two days
    // and index 2 in three.
    const bool expired = index == 0;
    // Index 1 is used up, 20 of 20, yet not expired, so both reasons for an unusable batch occur.
    // Other batches use index % 20, which stays below the total: index 2 has 2 used and index 21
    // has 1.
    const int used = index == 1 ? 20 : index % 20;
    return ns::Value::dictionaryOf({{"ticketName", "第" + std::to_string(index + 1) + "批观影券"},
                                    {"ticketSource", "会员赠送"},
                                    {"ticketCode", "T" + std::to_string(1000 + index)},
                                    {"pid", ""},
                                    {"totalNumber", "20"},
                                    {"usedNumber", std::to_string(used)},
                                    {"biginTime", std::to_string(now - (index + 1) * 30 * kDayMs)},
                                    {"endTime", std::to_string(now + (expired ? -kDayMs : (index + 1) * kDayMs))},
                                    {"isExpired", expired ? "1" : "0"}});
}

// The start of the user id selects a broken or failing reply before paging is looked at, which
// lets a client's error handling be tried without changing the service. Other ids get a regular
// list, empty unless the id is one of the two known below.
void answerVoucherList(const std::string& base, const Request& request, Response& response) {
    const std::string user = requestField(request, "userId");
    if (user.rfind("bad", 0) == 0) {
        // The JSON stops in the middle on purpose, giving the client a reply it cannot parse.
        response.setJSON("{\"code\": \"0\", \"values\": [");
        return;
    }
    if (user.rfind("nocode", 0) == 0) {
        // Well-formed JSON, but without the "code" field that the regular answer has.
        answerFlat(response, ns::Value::dictionaryOf({{"values", ns::Value::dictionaryOf({{"totalSize", "3"}})}}));
        return;
    }
    if (user.rfind("fail", 0) == 0) {
        answerFlat(response, ns::Value::dictionaryOf({{"code", "1"}}));
        return;
    }
    // atoi gives 0 for blank or non-numeric text, so a missing page becomes 1 and a missing size
    // also 1; a size above 100 is cut to 100.
    const int page = std::max(1, std::atoi(requestField(request, "page").c_str()));
    const int size = std::clamp(std::atoi(requestField(request, "size").c_str()), 1, 100);
    const std::int64_t now = nowMs();
    ns::Value shows = ns::Value::arrayOf({});
    int total = 0;
    if (user == "7001") {
        total = MembershipRoutes::kMemberBatches;
        // Pages count from 1: page 2 with size 10 covers the indexes 10 to 19, cut at the total. A
        // page past the end leaves the list empty, while totalSize still gives the full number.
        for (int i = (page - 1) * size; i < std::min(total, page * size); ++i) {
            shows.append(batch(i, now));
        }
    } else if (user == "7003") {
        total = 1;
        // The only batch is on page 1; later pages are empty but still report a total of 1.
        if (page == 1) {
            ns::Value one = batch(2, now);
            // Replaces the computed count of 2, so 3 of the 20 vouchers are left.
            one.set("usedNumber", "17");
            shows.append(one);
        }
    }
    ns::Value answer = ns::Value::dictionaryOf(
        {{"code", "0"},
         {"values", ns::Value::dictionaryOf({{"ticketShows", shows}, {"totalSize", std::to_string(total)}})}});
    // Tests the total and not the page's entries, so the invitation goes to users without vouchers
    // and not to someone who paged past the end.
    if (total == 0) {
        answer.set("ServletInfo",
                   ns::Value::dictionaryOf(
                       {{"content", ns::Value::arrayOf({MembershipRoutes::kEmptyStateFirstLine,
                                                        "观影券可免费观看点播影片", "每张观影券48小时内可重复观看"})},
                        {"padPic", poster(base, "vip_voucher_empty", "加入会员", 1040, 280)}}));
    }
    answerFlat(response, answer);
}

void answerVoucherCount(const Request& request, Response& response) {
    // The count is looked up by "uname", while the list goes by "userId"; the two sets of test
    // accounts are separate values and must be kept in step by hand.
    const std::string user = requestField(request, "uname");
    const std::string size = user == "demo_member" ? "12" : user == "demo_voucher" ? "3" : "0";
    answerFlat(response,
               ns::Value::dictionaryOf({{"code", "0"}, {"values", ns::Value::dictionaryOf({{"size", size}})}}));
}

} // namespace

void MembershipRoutes::install(DemoService& service) {
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [owner](const Request& request, Response& response) {
                         const std::string mod = requestField(request, "mod");
                         const std::string ctl = requestField(request, "ctl");
                         const std::string act = requestField(request, "act");
                         const std::string base = owner->baseURL();
                         if (mod == "mob" && ctl == "channelindexvip") {
                             answerEnvelope(response, videoList(base));
                         } else if (mod == "minfo" && ctl == "vipproduct") {
                             // Only an svip of exactly "9" selects the TV package; a missing or
                             // different value gives the mobile one.
                             answerEnvelope(response, package(base, requestField(request, "svip") == "9"));
                         } else if (mod == "passport" && act == "queryServlet") {
                             // The two passport requests are told apart by act alone; ctl is not
                             // looked at.
                             answerVoucherCount(request, response);
                         } else if (mod == "passport" && act == "queryServletList") {
                             answerVoucherList(base, request, response);
                         } else {
                             // The pattern takes in module requests of many kinds, so those not
                             // answered here must go on to the other routes.
                             response.passOn = true;
                         }
                     });
}

} // namespace demo
