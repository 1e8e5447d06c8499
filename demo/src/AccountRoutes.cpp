/*
 * Plays the account server of the demo service, with users, login tickets, SMS codes,
 * authorisation codes and orders held in memory. install() seeds the accounts and registers the
 * routes; handle() then picks an answer method by the request's mod, ctl and act, and passes on
 * what it does not know. A login ends in issueTicket(), and later requests present that ticket as
 * "tk". One mutex guards the changing state: the answer methods and public calls take it, while
 * the lookup helpers and issueTicket() expect it to be held. Only the tickets can outlive the
 * process, through keepTicketsIn().
 */
#include "demo/src/AccountRoutes.h"

#include "demo/src/KeptFile.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace demo {

namespace {

// Wall-clock seconds since the epoch, not a steady clock: ticket expiries are written to a file
// and must still mean the same after a restart.
std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Leaves the HTTP status alone, so a refusal is told by fields in the JSON. A value that cannot be
// written becomes an empty object, which keeps the body parseable.
void answer(Response& response, const ns::Value& json) {
    response.setJSON(ns::JSONSerialization::write(json).value_or("{}"));
}

void answerError(Response& response, const std::string& code, const std::string& message) {
    answer(response, ns::Value::dictionaryOf({{"errorCode", code}, {"message", message}}));
}

} // namespace

// The handlers registered here hold the shared pointer, so the object lives as long as the service
// keeps its routes. The service itself is held by plain address, so a caller that keeps the
// returned pointer must not use it after the service is gone.
std::shared_ptr<AccountRoutes> AccountRoutes::install(DemoService& service, std::string loginSalt, Log log,
                                                      std::string pathPattern) {
    auto routes = std::make_shared<AccountRoutes>();
    routes->owner_ = &service;
    routes->salt_ = std::move(loginSalt);
    routes->log_ = std::move(log);
    // Membership and order dates are counted from this moment, so each start shows the same
    // states: three days left, expired ten days ago, and so on.
    const std::int64_t started = now();
    // The number after the nickname is the end of membership: 0 means never a member, a past time
    // an expired one. The flag marks the senior membership and the last number is the points
    // balance.
    const User users[] = {
        {kPlainUserId, "demo_user", kPlainUserEmail, kPlainUserMobile, kPlainUserPassword, "", 0, false, 120},
        {kMemberId, "demo_member", kMemberEmail, kMemberMobile, kMemberPassword, "悦映达人", started + 3 * 86400, true,
         5000},
        {kExpiredId, "demo_expired", kExpiredEmail, kExpiredMobile, kExpiredPassword, "老会员", started - 10 * 86400,
         false, 0},
        {kVoucherMemberId, "demo_voucher", kVoucherMemberEmail, kVoucherMemberMobile, kVoucherMemberPassword,
         "观影达人", started + 20 * 86400, false, 0},
        {kNoTvMemberId, "notv", kNoTvMemberEmail, kNoTvMemberMobile, kNoTvMemberPassword, "", started + 30 * 86400,
         true, 0},
        // Known only through their external accounts: no login name or password of this service.
        {kWeiboUserId, "weibo_7101", "", "", "", "微博观众", 0, false, 0},
        {kQQUserId, "qq_7102", "", "", "", "QQ观众", 0, false, 0},
    };
    for (const User& user : users) {
        routes->users_[user.uid] = user;
    }
    // The members' earlier orders, for the order pages: a month paid 27 days ago, a film whose two days ran out,
    // and the expired member's last month.
    routes->orders_ = {
        {"QZ1000000001", kMemberId, "1", "2", "高级会员1个月", 3000, started - 27 * 86400, true},
        {"QZ1000000002", kMemberId, "2", "900001", "单片点播", 500, started - 5 * 86400, true},
        {"QZ1000000003", kExpiredId, "1", "1", "会员1个月", 1500, started - 40 * 86400, true},
    };
    service.addRoute("*", std::move(pathPattern),
                     [routes](const Request& request, Response& response) { routes->handle(request, response); });
    service.addRoute("GET", "/oauth/app(sina|qq)", [routes](const Request& request, Response& response) {
        // The pattern admits just the two endings, so whatever does not end in "sina" is "qq".
        routes->answerAuthorisationPage(request.path.ends_with("sina") ? "sina" : "qq", response);
    });
    service.addRoute("GET", "/oauth/authorize", [routes](const Request& request, Response& response) {
        routes->answerAuthorise(request, response);
    });
    service.addRoute("GET", "/oauth/app(sina|qq)callbackdata", [routes](const Request& request, Response& response) {
        routes->answerCallback(request, response);
    });
    // These two pages are fixed text, so the handler captures nothing and takes no lock.
    service.addRoute("GET", "/user/(protocol|backpwdemail)", [](const Request& request, Response& response) {
        const bool agreement = request.path.ends_with("protocol");
        response.contentType = "text/html; charset=utf-8";
        response.body = agreement ? "<html><head><title>悦映服务使用协议</title></head><body><p>欢迎使用悦映视频。"
                                    "本协议是您与悦映之间关于使用悦映服务的约定。</p></body></html>"
                                  : "<html><head><title>邮箱找回</title></head><body><p>请输入注册邮箱，"
                                    "我们将向该邮箱发送重设密码的链接。</p></body></html>";
    });
    return routes;
}

// Call it after install(): stored tickets are matched against the users known now. From here on
// each new ticket rewrites this file.
void AccountRoutes::keepTicketsIn(std::string path) {
    std::lock_guard lock(mutex_);
    ticketFile_ = std::move(path);
    const auto stored = readKeptFile(ticketFile_);
    if (!stored || !stored->isDictionary()) {
        return; // none yet, or a damaged file: the logins start again
    }
    const std::int64_t at = now();
    for (const auto& [token, ticket] : stored->entries()) {
        const std::string uid = ticket.text("uid");
        const std::int64_t expires = ticket.value("expires").integerValue();
        // Tickets of people who registered in an earlier run are dropped here, because users are
        // not stored. An expiry equal to the present second counts as over, as it does in
        // userOfTicket().
        if (!token.empty() && users_.contains(uid) && expires > at) {
            tickets_[token] = {uid, expires};
        }
    }
}

// The caller holds mutex_. The token is the MD5 of a fresh UUID and the uid, so the same user gets
// a different one at each login and earlier tickets stay valid beside it.
std::string AccountRoutes::issueTicket(const std::string& uid) {
    const std::string token = ns::md5Hex(ns::newUUIDString() + uid);
    tickets_[token] = {uid, now() + ticketLifetime_};
    if (ticketFile_.empty()) {
        return token;
    }
    // The whole table is written each time, expired tickets included; keepTicketsIn() leaves those
    // out when it reads the file.
    ns::Value all = ns::Value::emptyDictionary();
    for (const auto& [key, ticket] : tickets_) {
        all.set(key, ns::Value::dictionaryOf({{"uid", ticket.uid}, {"expires", ticket.expires}}));
    }
    // A failed write is only logged. The ticket already works in memory, so the login still
    // succeeds but will not survive a restart.
    if (std::string error; !writeKeptFile(ticketFile_, all, &error)) {
        say("cannot keep the login tickets in " + ticketFile_ + " (" + error + ")");
    }
    return token;
}

// Applies to tickets issued from now on; those already out keep their expiry. With 0 a new ticket
// is expired from the start.
void AccountRoutes::setTicketLifetime(std::int64_t seconds) {
    std::lock_guard lock(mutex_);
    ticketLifetime_ = seconds;
}

// The entries are zeroed, not erased, so userOfTicket() still reports them as known and
// answerUserByTicket() can say that the login has expired. The file keeps the old times until the
// next ticket is issued.
void AccountRoutes::expireTickets() {
    std::lock_guard lock(mutex_);
    for (auto& [token, ticket] : tickets_) {
        ticket.expires = 0;
    }
}

// Counts expired tickets too, since nothing here removes them.
std::size_t AccountRoutes::ticketCount() const {
    std::lock_guard lock(mutex_);
    return tickets_.size();
}

// Unknown and expired tickets both give nullopt. The uid is copied out while the lock is held, so
// the caller keeps no pointer into the tables.
std::optional<std::string> AccountRoutes::uidOfTicket(const std::string& token) const {
    std::lock_guard lock(mutex_);
    bool known = false;
    const User* user = userOfTicket(token, &known);
    return user ? std::optional<std::string>(user->uid) : std::nullopt;
}

// Gives a ticket without a password check, or an empty string for an unknown uid. This is the
// locking entry to issueTicket().
std::string AccountRoutes::issueTicketFor(const std::string& uid) {
    std::lock_guard lock(mutex_);
    if (!users_.contains(uid)) {
        return {};
    }
    return issueTicket(uid);
}

// Returns a copy, so later changes to the account do not show in it.
std::optional<AccountRoutes::User> AccountRoutes::userById(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    auto it = users_.find(uid);
    return it == users_.end() ? std::nullopt : std::optional<User>(it->second);
}

// Often called with mutex_ held, so the log function must not call back into this object's locking
// methods: it would wait for a lock its own thread holds.
void AccountRoutes::say(const std::string& line) const {
    if (log_) {
        log_(line);
    }
}

// Takes no lock itself; each answer method does so for as long as it needs.
void AccountRoutes::handle(const Request& request, Response& response) {
    const std::string act = request.param("act");
    // Tested first because orders come under another mod, which the passport test below would pass
    // on.
    if (request.param("mod") == "iappay" && act == "newPay") {
        answerNewOrder(request, response);
        return;
    }
    if (request.param("mod") != "passport" || request.param("ctl") != "index") {
        // passOn marks the request as not answered here. A known act with the wrong method ends
        // the same way, for example newLogin sent by GET.
        response.passOn = true;
        return;
    }
    if (act == "newLogin" && request.method == "POST") {
        answerLogin(request, response);
    } else if (act == "clientCheckTicket") {
        answerCheckTicket(request, response);
    } else if (act == "getUserByTk") {
        answerUserByTicket(request, response);
    } else if (act == "checkMobileExists" || act == "checkEmailExists") {
        answerNameCheck(request, response, act == "checkEmailExists");
    } else if (act == "s_sendMobile") {
        answerSMS(request, response);
    } else if (act == "addUser" && request.method == "POST") {
        // The method test applies only to the mobile and password changes; sendBindEmail is
        // accepted with any method.
        answerRegister(request, response);
    } else if (act == "sendBindEmail" || ((act == "modifyMobile" || act == "modifyPwd") && request.method == "POST")) {
        answerChange(request, response, act);
    } else if (act == "queryrecord" && request.param("query") == "02") {
        answerBalance(request, response);
    } else if (act == "vip") {
        answerVipEnd(request, response);
    } else if (act == "offline") {
        answerPay(request, response);
    } else if (act == "getPayResult") {
        answerPayResult(request, response);
    } else if (act == "sale") {
        answerOrders(request, response);
    } else if (act == "thirdUserLogin") {
        answerThirdUserLogin(request, response);
    } else {
        response.passOn = true;
    }
}

// One name is compared with the e-mail address, the mobile number and the login name, so any of
// them can be used to log in. The caller holds mutex_ and must not use the pointer after releasing
// it.
AccountRoutes::User* AccountRoutes::userByLoginName(const std::string& name) {
    // Accounts without an e-mail address or mobile number store empty strings there, so an empty
    // name would otherwise match the first of them.
    if (name.empty()) {
        return nullptr;
    }
    for (auto& [uid, user] : users_) {
        if (user.email == name || user.mobile == name || user.username == name) {
            return &user;
        }
    }
    return nullptr;
}

// Separates two kinds of failure: known is false for a ticket that was never issued, and true with
// a null result for one that has expired. The caller holds mutex_ and must pass a valid pointer.
const AccountRoutes::User* AccountRoutes::userOfTicket(const std::string& token, bool* known) const {
    auto it = tickets_.find(token);
    *known = it != tickets_.end();
    if (!*known || it->second.expires <= now()) {
        return nullptr;
    }
    auto user = users_.find(it->second.uid);
    return user == users_.end() ? nullptr : &user->second;
}

// Builds the account record shared by password login, ticket lookup and external login. Numbers
// such as the points are sent as strings.
ns::Value AccountRoutes::bean(const User& user) const {
    const std::string base = owner_->baseURL();
    // Two addresses, as the service sends them: the client shows the first.
    const std::string title = ns::escapeUnreserved(user.nickname.empty() ? user.username : user.nickname);
    const std::string picture = base + "/posters/avatar-" + user.uid + ".png?title=" + title + "&w=120&h=120," + base +
                                "/posters/avatar-" + user.uid + "-large.png?title=" + title + "&w=480&h=480";
    ns::Value record = ns::Value::dictionaryOf({
        {"uid", user.uid},
        {"name", user.username},
        {"nickname", user.nickname},
        {"username", user.username},
        {"picture", picture},
        {"email", user.email},
        {"mobile", user.mobile},
        {"gender", "0"},
        {"point", std::to_string(user.points)},
        {"ssouid", "sso" + user.uid},
        {"status", "1"},
        {"chkvipday", "7"},
    });
    // Membership is worked out from the end time at each call, so it lapses without anything
    // having to update the user.
    const bool member = user.vipEndSeconds > now();
    record.set("isvip", member ? "1" : "0");
    if (user.vipEndSeconds != 0) {
        // Present for expired members too, beside isvip "0". The times are in milliseconds, but
        // lastdays holds seconds and turns negative after the end: ten days past gives -864000.
        ns::Value info = ns::Value::dictionaryOf({
            {"canceltime", std::to_string(user.vipEndSeconds * 1000)},
            {"seniorcanceltime", user.senior ? std::to_string(user.vipEndSeconds * 1000) : std::string("0")},
            {"vipType", user.senior ? "2" : "1"},
            {"productid", user.senior ? "2" : "1"},
            {"username", user.username},
            {"userid", user.uid},
            {"lastdays", std::to_string(user.vipEndSeconds - now())},
        });
        ns::Value list = ns::Value::emptyArray();
        list.append(info);
        record.set("vipinfo", list);
    } else {
        // An empty array, so the field has the same type for those who were never members.
        record.set("vipinfo", ns::Value::emptyArray());
    }
    return record;
}

void AccountRoutes::answerLogin(const Request& request, Response& response) {
    const std::string name = request.param("loginname");
    const std::string password = request.param("password");
    const std::string devid = request.param("devid");
    // The client must join the same five parts in this order before hashing. With version "1",
    // name "a", password "b" and devid "c" the input is "1abc" followed by the salt.
    const std::string expected = ns::md5Hex(request.param("version") + name + password + devid + salt_);
    // Done before taking the lock, since it needs only the request and the salt, which install()
    // sets once. Without a salt every login is refused.
    if (salt_.empty() || request.param("sign") != expected) {
        say("login refused: wrong sign");
        answerError(response, "1001", "签名错误");
        return;
    }
    std::lock_guard lock(mutex_);
    const User* user = userByLoginName(name);
    // The external accounts have no password, so the empty test keeps them from logging in here.
    // An unknown name and a wrong password get the same answer.
    if (!user || user->password.empty() || user->password != password) {
        say("login refused: wrong name or password");
        answerError(response, "1002", "用户名或密码错误");
        return;
    }
    const std::string token = issueTicket(user->uid);
    say("user " + user->uid + " logged in");
    ns::Value record = bean(*user);
    // The ticket travels inside the bean here, whereas answerCallback() sends it beside the bean
    // as sso_tk.
    record.set("tv_token", token);
    answer(response, ns::Value::dictionaryOf({{"errorCode", "0"}, {"message", ""}, {"bean", record}}));
}

void AccountRoutes::answerCheckTicket(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    bool known = false;
    // The client learns only whether the ticket works; unknown and expired both give 0, so known
    // goes unused.
    const bool valid = userOfTicket(request.param("tk"), &known) != nullptr;
    answer(response, ns::Value::dictionaryOf({{"status", valid ? 1 : 0}}));
}

void AccountRoutes::answerUserByTicket(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    bool known = false;
    const User* user = userOfTicket(request.param("tk"), &known);
    // A ticket that was never issued here is left to whatever else handles the request. Only one
    // that was issued and has run out gets the "expired" answer below.
    if (!known) {
        response.passOn = true;
        return;
    }
    if (!user) {
        answer(response, ns::Value::dictionaryOf({{"status", "0"}, {"message", "登录已过期"}}));
        return;
    }
    answer(response, ns::Value::dictionaryOf({{"status", "1"}, {"bean", bean(*user)}}));
}

// --- registration ---

void AccountRoutes::answerNameCheck(const Request& request, Response& response, bool email) {
    const std::string name = request.param(email ? "email" : "mobile");
    std::lock_guard lock(mutex_);
    // The lookup covers login names as well, so a value that equals somebody's login name also
    // counts as taken. An empty value gives 0.
    const bool taken = userByLoginName(name) != nullptr;
    answer(response,
           ns::Value::dictionaryOf(
               {{"errorCode", "0"}, {"message", ""}, {"bean", ns::Value::dictionaryOf({{"result", taken ? 1 : 0}})}}));
}

void AccountRoutes::answerSMS(const Request& request, Response& response) {
    const std::string mobile = request.param("mobile");
    // Exactly eleven ASCII digits; a country prefix or spaces are refused.
    if (mobile.size() != 11 || mobile.find_first_not_of("0123456789") != std::string::npos) {
        answer(response, ns::Value::dictionaryOf({{"code", "400"}, {"message", "手机号码格式错误"}}));
        return;
    }
    std::string code;
    {
        std::lock_guard lock(mutex_);
        // Numbers beginning with 1860000 get the fixed code, which can be known without reading
        // the log. For others the remainder is 0 to 899999, so the code has six digits: a
        // remainder of 42 gives 100042.
        code = mobile.starts_with("1860000")
                   ? std::string(kFixedSmsCode)
                   : std::to_string(100000 + (std::hash<std::string>{}(ns::newUUIDString()) % 900000));
        // Asking again replaces the earlier code, so only the latest one works.
        smsCodes_[mobile] = code;
    }
    // No message is sent anywhere; the log line is where the code can be read. It is written after
    // the lock is released.
    say("SMS code for " + mobile + ": " + code);
    answer(response, ns::Value::dictionaryOf({{"code", 200}, {"message", "发送成功"}}));
}

void AccountRoutes::answerRegister(const Request& request, Response& response) {
    const std::string email = request.param("email");
    const std::string mobile = request.param("mobile");
    const std::string password = request.param("password");
    std::lock_guard lock(mutex_);
    // True when both are given and when neither is: exactly one of them must be filled in.
    if (email.empty() == mobile.empty()) {
        answerError(response, "2001", "请填写手机号或邮箱");
        return;
    }
    // The length is counted in bytes, so a character outside ASCII counts more than once.
    if (password.size() < 6 || password.size() > 16) {
        answerError(response, "2002", "密码须为6-16位字母或数字");
        return;
    }
    if (userByLoginName(email.empty() ? mobile : email)) {
        answerError(response, "2003", email.empty() ? "该手机号已注册" : "该邮箱已注册");
        return;
    }
    // Only a mobile registration needs a code; an e-mail address is taken as it is.
    if (!mobile.empty()) {
        auto sent = smsCodes_.find(mobile);
        if (sent == smsCodes_.end() || sent->second != request.param("vcode")) {
            answerError(response, "2004", "验证码错误");
            return;
        }
        // A code serves one registration. A wrong attempt returns before this line, so the code
        // stays usable for another try.
        smsCodes_.erase(sent);
    }
    User user;
    // Users are never removed, so the count grows and the number does not repeat. With the seven
    // seeded accounts the first newcomer is 8007.
    user.uid = std::to_string(8000 + users_.size());
    user.username = "user" + user.uid;
    user.email = email;
    user.mobile = mobile;
    user.password = password;
    user.nickname = request.param("nickname");
    // No ticket is issued here: the new user still has to log in.
    users_[user.uid] = user;
    say("user " + user.uid + " registered");
    answer(response, ns::Value::dictionaryOf({{"errorCode", "0"}, {"message", "注册成功"}}));
}

// --- account changes ---

// The user a change names, when its ticket is still that user's; otherwise the answer is given (1020).
AccountRoutes::User* AccountRoutes::changingUser(const Request& request, Response& response) {
    bool known = false;
    const User* user = userOfTicket(request.param("tk"), &known);
    // The uid in the request must be the ticket's own, so a ticket cannot be used to change
    // another account.
    if (!user || user->uid != request.param("uid")) {
        answer(response, ns::Value::dictionaryOf(
                             {{"status", "0"}, {"errorCode", "1020"}, {"message", "登录已过期，请重新登录"}}));
        return nullptr;
    }
    // Looked up again because userOfTicket() gives a const user. at() cannot fail: the same entry
    // was just found under the same lock.
    return &users_.at(user->uid);
}

// handle() sends only three acts here, so the last branch is modifyPwd. Each branch makes its
// checks before it changes the user, so a refusal leaves the account as it was.
void AccountRoutes::answerChange(const Request& request, Response& response, const std::string& act) {
    std::lock_guard lock(mutex_);
    User* user = changingUser(request, response);
    if (!user) {
        return;
    }
    // Only fills in the answer; the caller still has to return after it.
    auto refuse = [&response](const char* code, const char* message) {
        answer(response, ns::Value::dictionaryOf({{"status", "0"}, {"errorCode", code}, {"message", message}}));
    };
    if (act == "sendBindEmail") {
        const std::string email = request.param("email");
        if (email.find('@') == std::string::npos) {
            refuse("3001", "邮箱格式错误");
            return;
        }
        const User* other = userByLoginName(email);
        // Binding the address the user already has is allowed; only a match with a different
        // account is refused. The mobile branch works the same way.
        if (other && other->uid != user->uid) {
            refuse("3002", "该邮箱已被其他账号绑定");
            return;
        }
        user->email = email;
        say("user " + user->uid + " bound an e-mail address");
    } else if (act == "modifyMobile") {
        const std::string mobile = request.param("mobile");
        if (mobile.size() != 11 || mobile.find_first_not_of("0123456789") != std::string::npos) {
            refuse("3004", "手机号码格式错误");
            return;
        }
        const User* other = userByLoginName(mobile);
        if (other && other->uid != user->uid) {
            refuse("3005", "该手机号已被其他账号绑定");
            return;
        }
        user->mobile = mobile;
        say("user " + user->uid + " changed the mobile number");
    } else {
        if (request.param("oldpwd") != user->password) {
            refuse("3003", "原密码错误");
            return;
        }
        const std::string password = request.param("newpwd");
        if (password.size() < 6 || password.size() > 16) {
            refuse("2002", "密码须为6-16位字母或数字");
            return;
        }
        user->password = password;
        say("user " + user->uid + " changed the password");
    }
    answer(response,
           ns::Value::dictionaryOf(
               {{"status", "1"}, {"errorCode", "0"}, {"message", act == "sendBindEmail" ? "绑定成功" : "修改成功"}}));
}

// --- points orders ---

void AccountRoutes::answerNewOrder(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    const User* user = userByLoginName(request.param("uname"));
    const std::string ptype = request.param("ptype");
    if (!user || (ptype != "1" && ptype != "2")) {
        answer(
            response,
            ns::Value::dictionaryOf(
                {{"error", ns::Value::dictionaryOf({{"code", "1"}, {"msg", user ? "产品类型错误" : "用户不存在"}})}}));
        return;
    }
    Order order;
    // Orders are never removed, so the running number at the end tells apart two orders made in
    // the same second. The fourth order at second 1700000000 becomes QZ17000000004.
    order.id = "QZ" + std::to_string(now()) + std::to_string(orders_.size() + 1);
    order.uid = user->uid;
    order.ptype = ptype;
    order.pid = request.param("pid");
    // Membership: 15 yuan a month, 30 the senior one; a film 5 yuan. Prices in hundredths.
    order.price = ptype == "1" ? (order.pid == "2" ? 3000 : 1500) : 500;
    order.name = ptype == "1" ? (order.pid == "2" ? "高级会员1个月" : "会员1个月") : "单片点播";
    order.created = now();
    orders_.push_back(order);
    answer(response, ns::Value::dictionaryOf({{"orderId", order.id}}));
}

void AccountRoutes::answerBalance(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    const User* user = userByLoginName(request.param("username"));
    if (!user) {
        answer(response, ns::Value::dictionaryOf({{"status", "01"}}));
        return;
    }
    // Points are in the same unit as order prices: a balance of 5000 covers a senior month at
    // 3000.
    answer(response, ns::Value::dictionaryOf({{"status", "00"}, {"balance", std::to_string(user->points)}}));
}

void AccountRoutes::answerVipEnd(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    const User* user = userByLoginName(request.param("uname"));
    ns::Value data = ns::Value::emptyArray();
    // An unknown user and one who was never a member both give an empty list. A membership that
    // has ended is still listed, with its past time.
    if (user && user->vipEndSeconds != 0) {
        data.append(ns::Value::dictionaryOf({{"canceltime", std::to_string(user->vipEndSeconds * 1000)}}));
    }
    answer(response, ns::Value::dictionaryOf({{"data", data}}));
}

void AccountRoutes::answerPay(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    auto result = [&response](const char* code) { answer(response, ns::Value::dictionaryOf({{"result", code}})); };
    User* user = userByLoginName(request.param("username"));
    Order* order = nullptr;
    for (Order& o : orders_) {
        if (o.id == request.param("merOrder")) {
            order = &o;
        }
    }
    // One code covers an unknown user, an unknown order, another user's order and a paid one. The
    // last case keeps a repeated request from charging twice.
    if (!user || !order || order->uid != user->uid || order->paid) {
        result("9001");
        return;
    }
    // Compared as text in hundredths, so a senior month must arrive as "3000"; "30" or "3000.0" is
    // refused.
    if (request.param("price") != std::to_string(order->price)) {
        result("0002");
        return;
    }
    if (user->points < order->price) {
        result("1003");
        return;
    }
    // All checks are done by now, so the charge and what it buys happen together under one lock.
    // The seeded member goes from 5000 to 2000 points for a senior month.
    user->points -= order->price;
    order->paid = true;
    if (order->ptype == "1") {
        // A running membership is extended from its end and a lapsed one from now: three days left
        // become 33, while one that ended ten days ago gets 30.
        user->vipEndSeconds = std::max(user->vipEndSeconds, now()) + 30 * 86400;
        // Once senior, a user stays so, even when the next month bought is an ordinary one.
        user->senior = user->senior || order->pid == "2";
    }
    say("user " + user->uid + " paid order " + order->id);
    result("0000");
}

void AccountRoutes::answerPayResult(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    bool paid = false;
    for (const Order& order : orders_) {
        // An unknown order looks the same as an unpaid one: "01".
        paid = paid || (order.id == request.param("merOrder") && order.paid);
    }
    answer(response, ns::Value::dictionaryOf({{"stat", paid ? "00" : "01"}}));
}

void AccountRoutes::answerOrders(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    const User* user = userByLoginName(request.param("uname"));
    ns::Value data = ns::Value::emptyArray();
    if (user) {
        for (const Order& order : orders_) {
            if (order.uid != user->uid) {
                continue;
            }
            // A membership order runs 30 days and a film two, from creation. The seeded month of
            // 27 days ago has three days left, matching that member's end date; the film of five
            // days ago is over.
            const std::int64_t end = order.created + (order.ptype == "1" ? 30 : 2) * 86400;
            // The price is sent in whole yuan, so 3000 becomes "30". The status is "0" while
            // unpaid whatever the dates, then "1" while it runs and "-1" afterwards. A film has
            // ptype "2" in the order but orderType "3" here.
            data.append(ns::Value::dictionaryOf({
                {"orderId", order.id},
                {"orderType", order.ptype == "1" ? "1" : "3"},
                {"orderName", order.name},
                {"money", std::to_string(order.price / 100)},
                {"statusName", !order.paid   ? "0"
                               : end > now() ? "1"
                                             : "-1"},
                {"createTime", std::to_string(order.created * 1000)},
                {"cancelTime", std::to_string(end * 1000)},
                {"videoId", order.pid},
                {"aid2", order.ptype == "2" ? order.pid : std::string()},
                {"userName", user->username},
                {"userId", user->uid},
                {"payType", "yuedian"},
            }));
        }
    }
    answer(response, ns::Value::dictionaryOf({{"total", std::to_string(data.count())}, {"data", data}}));
}

// --- external-account login ---

void AccountRoutes::answerAuthorisationPage(const std::string& via, Response& response) {
    const std::string service = via == "sina" ? "新浪微博" : "QQ";
    response.contentType = "text/html; charset=utf-8";
    // The link carries via on to answerAuthorise(), which is where the user is chosen and the code
    // made.
    response.body = "<html><head><title>" + service + "账号登录</title></head><body><p>悦映视频将使用你的" + service +
                    "账号登录。</p><p><a href=\"/oauth/authorize?via=" + via + "\">授权并登录</a></p></body></html>";
}

void AccountRoutes::answerAuthorise(const Request& request, Response& response) {
    const std::string via = request.param("via");
    if (via != "sina" && via != "qq") {
        response.status = 400;
        response.body = "unknown service";
        return;
    }
    // This code stands for the login between the redirect and the callback; the ticket is made
    // only when it is handed in.
    const std::string code = ns::md5Hex(ns::newUUIDString());
    {
        std::lock_guard lock(mutex_);
        // Each service always leads to the same seeded user, since there is no real account to ask
        // about.
        authorisationCodes_[code] = via == "sina" ? kWeiboUserId : kQQUserId;
    }
    response.status = 302;
    // For sina the address is /oauth/appsinacallbackdata, one of the two callback paths registered
    // in install().
    response.setHeader("Location", "/oauth/app" + via + "callbackdata?code=" + code);
}

void AccountRoutes::answerCallback(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    auto it = authorisationCodes_.find(request.param("code"));
    if (it == authorisationCodes_.end()) {
        answer(response, ns::Value::dictionaryOf({{"status", "0"}, {"message", "授权已失效"}}));
        return;
    }
    // Must be read before the erase below, which invalidates the iterator. The user itself lies in
    // users_ and is not affected.
    const User& user = users_.at(it->second);
    // A code works once; loading the callback a second time gets the "no longer valid" answer
    // above.
    authorisationCodes_.erase(it);
    const std::string token = issueTicket(user.uid);
    say("user " + user.uid + " logged in through an external account");
    answer(response, ns::Value::dictionaryOf({{"status", "1"}, {"bean", bean(user)}, {"sso_tk", token}}));
}

// Creates no login of its own: it only checks the ticket from the callback and logs that a device
// used it. Unknown and expired tickets both give "0".
void AccountRoutes::answerThirdUserLogin(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    bool known = false;
    const User* user = userOfTicket(request.param("tk"), &known);
    if (user) {
        say("user " + user->uid + ": a device logged in through an external account");
    }
    answer(response, ns::Value::dictionaryOf({{"status", user ? "1" : "0"}}));
}

} // namespace demo
