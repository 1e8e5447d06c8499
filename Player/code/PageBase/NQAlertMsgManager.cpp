/*
 * Turns a local alert id into text, from the server's table if possible and otherwise from the
 * built-in one. A lookup goes from id to code through kAlerts and from code to an entry in
 * dataDict_, and it answers at once from what is there. If it has to fall back while tableLoaded_
 * is false, it also starts a request, whose result serves later lookups. tableLoaded_ decides
 * whether to ask again, while dataDict_ decides what can be answered; the two change separately,
 * because a failed request keeps the old texts. generation_ ties each answer to the state it was
 * asked in.
 */
#include "Player/code/PageBase/NQAlertMsgManager.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Object.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"

#include <mutex>

namespace {

// One row links the id used by callers to the key of the server's table and the text used without
// it. The text may hold "%@" or "%d", to be filled in order.
struct AlertEntry {
    int alertId;
    const char* code; // "" for an id without server code
    const char* text;
};

// Ids must stay unique, as entryFor takes the first match, and must keep their numbers, as callers
// pass them. Codes follow no order, and several rows share a text. Rows 104 to 107 have an empty
// text, so without a server message they yield "".
constexpr AlertEntry kAlerts[] = {
    {1, "101", "下载任务已经存在，是否删除?"},
    {2, "102", "剩余空间不足，建议您删除观看过的视频"},
    {3, "209", "是否删除上传的所有视频?"},
    {4, "206", "是否删除已下载的所有视频?"},
    {5, "207", "是否删除下载中的所有视频?"},
    {6, "208", "确定要清空当前目录所有视频吗?"},
    {7, "301", "抱歉，当前设备无法流畅播放该视频文件"},
    {8, "402", "播放错误"},
    {9, "501", "播放错误"},
    {10, "2101", "因版权限制，该影片需要跳转浏览器播放"},
    {11, "2102", "非常抱歉，当前视频没有海外播放版权！"},
    {12, "401", "获取直播节目单失败！"},
    {13, "403", "您已达到预约上限"},
    {14, "404", "预定失败，请稍后重试"},
    {15, "405", "取消预定失败，请稍后重试"},
    {16, "601", "同步登录失败, 是否重试?"},
    {17, "602", "您需要登录悦映视频才能完成此操作"},
    {18, "701", "请输入分享内容"},
    {19, "702", "分享内容不能超过%d个字"},
    {20, "703", "请先选择要分享的网站"},
    {21, "704", "您还没有绑定%@帐号, 是否立即去绑定? "},
    {22, "705", "绑定%@帐号,可以快速分享视频到到%@"},
    {23, "706", "%@已解除绑定"},
    {24, "707", "您目前没有安装微信,请先安装后进行分享"},
    {25, "708", "您目前安装的微信版本不支持分享功能，请先升级微信后进行分享"},
    {26, "1001", "当前网络不是wi-fi环境，可能会消耗较大的流量，确定使用吗？"},
    {27, "1101", "您正在使用2G/3G网络播放/下载视频，将会产生流量费用。是否继续?"},
    {28, "1201", "网络连接异常,请检查您的网络"},
    {29, "1301", "获取数据失败，请稍后重试"},
    {30, "1401", "手机号码不能为空"},
    {31, "1402", "该号码已被注册，请更换手机号"},
    {32, "1403", "请输入正确的手机号码"},
    {33, "1404", "验证码不正确"},
    {34, "1405", "获取验证码失败"},
    {35, "1406", "请同意《悦映服务使用协议》"},
    {36, "1407", "密码必须为6-16位字母/数字"},
    {37, "1408", "确认密码与密码不一致"},
    {38, "1409", "请输入正确的邮箱"},
    {39, "1410", "邮箱已被占用，请更换邮箱"},
    {40, "1411", "注册信息不能为空"},
    {41, "1412", "注册失败"},
    {42, "1501", "用户名或密码不能为空"},
    {43, "1502", "登录名或密码不正确"},
    {44, "1503", "登录名或密码不正确"},
    {45, "1504", "登录名或密码不正确"},
    {46, "1505", "用户已被管理员屏蔽了!"},
    {47, "1506", "用户邮箱未激活"},
    {48, "1601", "输入不能为空"},
    {49, "1602", "请输入正确的邮箱"},
    {50, "1603", "绑定失败"},
    {51, "1604", "邮箱已被占用，请更换邮箱"},
    {52, "1701", "输入不能为空"},
    {53, "1702", "手机号码格式不正确"},
    {54, "1703", "该号码已被注册，请更换手机号"},
    {55, "1704", "绑定失败"},
    {56, "1801", "密码不能为空"},
    {57, "1802", "密码必须为6-16位字母/数字"},
    {58, "1803", "确认密码与密码不一致"},
    {59, "1804", "旧密码不正确"},
    {60, "1805", "修改密码失败"},
    {61, "1901", "给个评分吧亲，用几秒钟的时间鼓励\n我们做得更好!"},
    {62, "2001", "该内容需要跳转至AppStore查看"},
    {63, "2002", "该内容需要跳转至浏览器查看"},
    {64, "2201", "您的版本已是最新版本。"},
    {65, "2202", "发现新版本（V%@），建议立即升级"},
    {66, "201", "确定清空?"},
    {67, "202", "此操作将删除所有收藏信息，是否要继续?"},
    {68, "203", "此操作将删除所有预定，是否要继续?"},
    {69, "204", "此操作将删除所有追剧信息，是否要继续?"},
    {70, "205", "此操作将删除所有播放记录，是否要继续?"},
    {71, "2301", "本视频为会员内容，需要登录并成为会员才可以观看。"},
    {72, "2302", "本视频为VIP内容, 需要成为VIP会员才可以观看。"},
    {73, "2303", "该内容暂时调整下线，会尽快恢复，敬请谅解"},
    {74, "3004", "推送到TV端，请先登录"},
    {75, "3001", "超清速递下载成功"},
    {76, "3002", "超清速递连接失败，请重试"},
    {77, "3003", "该视频不支持1080P速递"},
    {78, "3005", "该片在TV端没有版权"},
    {79, "10001", "会员服务即将到期，点击续费。"},
    {80, "10002", "会员服务已过期，点击续费。"},
    {81, "10003", "版权方面受限，暂不提供下载"},
    {82, "20025", "登录看片更流畅，下载更快。"},
    {83, "20024", "，强烈推荐！最全高清影视剧，尽在【悦映视频】%@全新版本，下载猛戳%@"},
    {84, "20001", "已添加到下载任务"},
    {85, "20002", "成功添加至下载列表"},
    {86, "20003", "预约中..."},
    {87, "20004", "正在取消"},
    {88, "20005", "取消预定失败，请稍后重试"},
    {89, "20006", "清除中..."},
    {90, "20007", "已收藏到播放单"},
    {91, "20008", "已取消收藏"},
    {92, "20009", "收藏失败!"},
    {93, "20010", "加载中..."},
    {94, "20011", "分享成功"},
    {95, "20012", "分享失败"},
    {96, "20013", "提交中..."},
    {97, "20014", "登录成功"},
    {98, "20015", "提交中..."},
    {99, "20016", "提交中..."},
    {100, "20017", "修改成功!"},
    {101, "20018", "提交中..."},
    {102, "20019", "获取支付信息"},
    {103, "20020", "已发送，谢谢"},
    {104, "30001", ""},
    {105, "30002", ""},
    {106, "30003", ""},
    {107, "30004", ""},
    {108, "40001", "即将播放..."},
    {109, "40002", "加载中..."},
    {110, "40003", "加载中..."},
    {111, "40004", "已发送，谢谢"},
    {112, "40005", "成功添加至下载列表"},
    {113, "40006", "收藏成功"},
    {114, "40007", "取消成功"},
    {115, "40008", "取消成功"},
    {116, "40009", "取消成功"},
    {117, "40010", "追剧成功"},
    {118, "40011", "取消成功"},
    {119, "40012", "加载中..."},
    {120, "40013", "分享成功"},
    {121, "40014", "取消成功"},
    {122, "40015", "取消成功"},
    {123, "40016", "登录成功"},
    {124, "40017", "加载中..."},
    {125, "40018", "提交中..."},
    {126, "40019", "已成功修改密码"},
    {127, "40020", "提交中..."},
    {128, "40021", "支付中，请勿离开..."},
    {129, "40022", "缓存已清除"},
    {130, "40023", "注册中..."},
    {131, "40024", "邮箱验证中..."},
    {132, "40025", "手机号验证中..."},
    {133, "40026", "验证码已发送"},
    {134, "40027", "当前网络不给力，建议将清晰度切换至流畅观看"},
    {135, "", "成功添加至下载列表"},
    {136, "40028", "加载中..."},
    {137, "40030", "已扫描，提交中..."},
};

// Gives nullptr for an id outside the table, such as 0 or 138; callers turn that into an empty
// result.
const AlertEntry* entryFor(int alertId) {
    for (const auto& e : kAlerts) {
        if (e.alertId == alertId) {
            return &e;
        }
    }
    return nullptr;
}

// Decides by id alone, without looking at kAlerts, so a new row has no title until its id is added
// here. Ids 64 to 73 form a range: 73 has a title, 74 has none.
bool hasBuiltInTitle(int alertId) {
    switch (alertId) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 17:
    case 21:
    case 26:
    case 27:
    case 29:
        return true;
    default:
        return alertId >= 64 && alertId <= 73;
    }
}

} // namespace

std::shared_ptr<NQAlertMsgManager> NQAlertMsgManager::shareAlertManageInstance() {
    static std::mutex lock;
    static std::shared_ptr<NQAlertMsgManager> instance;
    // The lock covers both the test and the creation, so two threads arriving together get the
    // same object.
    std::lock_guard guard(lock);
    if (!instance) {
        instance = std::make_shared<NQAlertMsgManager>();
    }
    return instance;
}

void NQAlertMsgManager::requestNQAlertMessage() {
    // Offline, nothing is marked as sent, so a later lookup can try again once the network is
    // back.
    if (!NetworkReachability::connectedToNetwork() || requestInFlight_) {
        return;
    }
    // Set before the task is started: an answer delivered during the call then still leaves the
    // flag false.
    requestInFlight_ = true;
    ++requestCount_;
    // Answers of a request made before a reset belong to nobody.
    auto current = [this, generation = generation_](auto then) {
        // The answer runs only if the manager still exists and no reset has come between. A
        // request sent at generation 0 and answered after a reset, at generation 1, is dropped, so
        // it can neither fill the table nor clear the flag of a newer request.
        return ns::guard(this, [this, generation, then](auto&&... args) {
            if (generation_ == generation) {
                then(*this, args...);
            }
        });
    };
    // Serves two of the task's callbacks; the last one passes an argument and needs its own
    // wrapper, but ends in the same method.
    auto failed = current([](NQAlertMsgManager& self) { self.tableRequestDidFail(); });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kAlertMessage, {},
        current([](NQAlertMsgManager& self, const ns::Value& body, const auto&) { self.tableDidArrive(body); }), failed,
        failed, current([](NQAlertMsgManager& self, const auto&) { self.tableRequestDidFail(); }));
}

// May run twice for one request, first with a stored table and then with a fresh one; each
// replaces the whole table. A body that is no dictionary empties it but still counts as loaded, so
// lookups use the built-in texts without asking again.
void NQAlertMsgManager::tableDidArrive(const ns::Value& body) {
    requestInFlight_ = false;
    tableLoaded_ = true;
    dataDict_ = body.isDictionary() ? body : ns::Value();
}

void NQAlertMsgManager::tableRequestDidFail() {
    requestInFlight_ = false;
    // dataDict_ is left alone, so a filled table with tableLoaded_ false is a normal state: known
    // codes are still answered from it.
    tableLoaded_ = false;
}

// An unknown id and a row without a code, such as 135, both give nullopt, which sends the lookups
// to the built-in text.
std::optional<std::string> NQAlertMsgManager::getAlertCodeByIdentifier(int alertId) const {
    const AlertEntry* e = entryFor(alertId);
    if (e == nullptr || e->code[0] == '\0') {
        return std::nullopt;
    }
    return std::string(e->code);
}

ns::Value NQAlertMsgManager::getAlertMsgDicByAlertIndex(const std::string& code) const {
    // The message and title lookups have already ruled out an empty table; the test serves callers
    // that bring a code of their own.
    if (isBlankString(code) || isDataEmpty()) {
        return {};
    }
    return dataDict_.value(code);
}

std::string NQAlertMsgManager::getNQLocalAlertMsgByAlertID(int alertId) {
    const AlertEntry* e = entryFor(alertId);
    return e != nullptr ? std::string(e->text) : std::string();
}

std::optional<std::string> NQAlertMsgManager::getNQLocalAlertTitleByAlertID(int alertId) {
    if (hasBuiltInTitle(alertId)) {
        return std::string("提示");
    }
    return std::nullopt;
}

// For id 28 the code is "1201", so the entry under "1201" is asked for its "message". If that is
// missing or blank, the built-in text of row 28 is returned.
std::string NQAlertMsgManager::getNQAlertMsgByAlertID(int alertId) {
    ns::Value candidate;
    if (!isDataEmpty()) {
        if (auto code = getAlertCodeByIdentifier(alertId)) {
            candidate = getAlertMsgDicByAlertIndex(*code).value("message");
        }
    }
    if (isBlankString(candidate)) {
        // With a loaded table, a missing message is taken as final and no request is made.
        // Otherwise one is started, but this call still returns the built-in text.
        if (!tableLoaded_) {
            requestNQAlertMessage();
        }
        return getNQLocalAlertMsgByAlertID(alertId);
    }
    return candidate.text();
}

std::optional<std::string> NQAlertMsgManager::getNQAlertTitleByAlertID(int alertId) {
    if (!isDataEmpty()) {
        if (auto code = getAlertCodeByIdentifier(alertId)) {
            ns::Value title = getAlertMsgDicByAlertIndex(*code).value("title");
            // Tests for text rather than for non-blank as messages do: a server title of "" is
            // returned and hides the built-in one, while an absent title falls through.
            if (title.isText()) {
                return title.text();
            }
        }
    }
    if (!tableLoaded_) {
        requestNQAlertMessage();
    }
    return getNQLocalAlertTitleByAlertID(alertId);
}

std::string NQAlertMsgManager::getNQAlertMsgByAlertIDWithArguments(int alertId,
                                                                   std::initializer_list<ns::FormatArg> args) {
    // Filling comes after the lookup, so it works alike on server and built-in texts. Built-in row
    // 19 with the value 140 becomes "分享内容不能超过140个字".
    return ns::fillPlaceholders(getNQAlertMsgByAlertID(alertId), args);
}

void NQAlertMsgManager::resetForTesting() {
    dataDict_ = {};
    tableLoaded_ = false;
    requestInFlight_ = false;
    requestCount_ = 0;
    // Clearing requestInFlight_ lets a new request go out while the old one is unanswered; the
    // raised generation keeps that old answer away from it.
    ++generation_;
}
