#include "demo/src/AccountRoutes.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"

#include <chrono>

namespace demo {

namespace {

std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void answer(Response& response, const ns::Value& json) {
    response.setJSON(ns::JSONSerialization::write(json).value_or("{}"));
}

void answerError(Response& response, const std::string& code, const std::string& message) {
    answer(response, ns::Value::dictionaryOf({{"errorCode", code}, {"message", message}}));
}

} // namespace

std::shared_ptr<AccountRoutes> AccountRoutes::install(DemoService& service, std::string loginSalt, Log log,
                                                      std::string pathPattern) {
    auto routes = std::make_shared<AccountRoutes>();
    routes->owner_ = &service;
    routes->salt_ = std::move(loginSalt);
    routes->log_ = std::move(log);
    const std::int64_t started = now();
    const User users[] = {
        {kPlainUserId, "demo_user", kPlainUserEmail, kPlainUserMobile, kPlainUserPassword, "", 0, false, 120},
        {kMemberId, "demo_member", kMemberEmail, kMemberMobile, kMemberPassword, "悦映达人", started + 3 * 86400, true,
         5000},
        {kExpiredId, "demo_expired", kExpiredEmail, kExpiredMobile, kExpiredPassword, "老会员", started - 10 * 86400,
         false, 0},
    };
    for (const User& user : users) {
        routes->users_[user.uid] = user;
    }
    service.addRoute("*", std::move(pathPattern),
                     [routes](const Request& request, Response& response) { routes->handle(request, response); });
    return routes;
}

void AccountRoutes::setTicketLifetime(std::int64_t seconds) {
    std::lock_guard lock(mutex_);
    ticketLifetime_ = seconds;
}

void AccountRoutes::expireTickets() {
    std::lock_guard lock(mutex_);
    for (auto& [token, ticket] : tickets_) {
        ticket.expires = 0;
    }
}

std::size_t AccountRoutes::ticketCount() const {
    std::lock_guard lock(mutex_);
    return tickets_.size();
}

std::optional<AccountRoutes::User> AccountRoutes::userById(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    auto it = users_.find(uid);
    return it == users_.end() ? std::nullopt : std::optional<User>(it->second);
}

void AccountRoutes::say(const std::string& line) const {
    if (log_) {
        log_(line);
    }
}

void AccountRoutes::handle(const Request& request, Response& response) {
    if (request.param("mod") != "passport" || request.param("ctl") != "index") {
        response.passOn = true;
        return;
    }
    const std::string act = request.param("act");
    if (act == "newLogin" && request.method == "POST") {
        answerLogin(request, response);
    } else if (act == "clientCheckTicket") {
        answerCheckTicket(request, response);
    } else if (act == "getUserByTk") {
        answerUserByTicket(request, response);
    } else {
        response.passOn = true;
    }
}

const AccountRoutes::User* AccountRoutes::userByLoginName(const std::string& name) const {
    if (name.empty()) {
        return nullptr;
    }
    for (const auto& [uid, user] : users_) {
        if (user.email == name || user.mobile == name || user.username == name) {
            return &user;
        }
    }
    return nullptr;
}

const AccountRoutes::User* AccountRoutes::userOfTicket(const std::string& token, bool* known) const {
    auto it = tickets_.find(token);
    *known = it != tickets_.end();
    if (!*known || it->second.expires <= now()) {
        return nullptr;
    }
    auto user = users_.find(it->second.uid);
    return user == users_.end() ? nullptr : &user->second;
}

ns::Value AccountRoutes::bean(const User& user) const {
    const std::string base = owner_->baseURL();
    // Two addresses, as the service sends them: the client shows the first.
    const std::string picture = base + "/posters/avatar-" + user.uid + ".png?w=120&h=120," + base + "/posters/avatar-" +
                                user.uid + "-large.png?w=480&h=480";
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
    const bool member = user.vipEndSeconds > now();
    record.set("isvip", member ? "1" : "0");
    if (user.vipEndSeconds != 0) {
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
        record.set("vipinfo", ns::Value::emptyArray());
    }
    return record;
}

void AccountRoutes::answerLogin(const Request& request, Response& response) {
    const std::string name = request.param("loginname");
    const std::string password = request.param("password");
    const std::string devid = request.param("devid");
    const std::string expected = ns::md5Hex(request.param("version") + name + password + devid + salt_);
    if (salt_.empty() || request.param("sign") != expected) {
        say("login refused: wrong sign");
        answerError(response, "1001", "签名错误");
        return;
    }
    std::lock_guard lock(mutex_);
    const User* user = userByLoginName(name);
    if (!user || user->password != password) {
        say("login refused: wrong name or password");
        answerError(response, "1002", "用户名或密码错误");
        return;
    }
    const std::string token = ns::md5Hex(ns::newUUIDString() + user->uid);
    tickets_[token] = {user->uid, now() + ticketLifetime_};
    say("user " + user->uid + " logged in");
    ns::Value record = bean(*user);
    record.set("tv_token", token);
    answer(response, ns::Value::dictionaryOf({{"errorCode", "0"}, {"message", ""}, {"bean", record}}));
}

void AccountRoutes::answerCheckTicket(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    bool known = false;
    const bool valid = userOfTicket(request.param("tk"), &known) != nullptr;
    answer(response, ns::Value::dictionaryOf({{"status", valid ? 1 : 0}}));
}

void AccountRoutes::answerUserByTicket(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    bool known = false;
    const User* user = userOfTicket(request.param("tk"), &known);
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

} // namespace demo
