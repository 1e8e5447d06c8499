#pragma once

// The account service of the demo: its users, login tickets, SMS codes, points and orders, answering the
// "mod=passport" requests of the dynamic API path with flat JSON objects (no envelope). Other requests of the
// path, and tokens it never issued, pass on to the routes installed before it (the catalogue's membership
// check answers "vip:<seconds>" tokens).
//
//   POST newLogin          loginname (e-mail, mobile or user name), password, devid, sign = md5 of version,
//                          name, password, devid and the login salt; answers "bean" with "tv_token", a ticket
//                          valid for ticketLifetime seconds; a wrong sign errorCode "1001", a wrong pair "1002"
//   GET  clientCheckTicket tk: {"status": 1} while the ticket is valid, else {"status": 0}
//   GET  getUserByTk       tk: {"status": "1", "bean": the user} for a valid ticket, {"status": "0"} for an
//                          expired one; tokens never issued pass on
//   GET  checkMobileExists / checkEmailExists   {"errorCode": "0", "bean": {"result": 1 registered or 0}}
//   GET  s_sendMobile      mobile: {"code": 200} and a six-digit code, told to `log` (the demo's SMS); the
//                          numbers 18600000000-18600009999 always get kFixedSmsCode, for scripted runs
//   GET  thirdUserLogin    tk devid: {"status": "1"} for a valid ticket (a device logged in through an external
//                          account, told to `log`), else {"status": "0"}
//   POST addUser           email or mobile (with the SMS code as vcode), password of 6 to 16 characters
//   GET  sendBindEmail, POST modifyMobile, POST modifyPwd (oldpwd, newpwd): uid and tk of a valid ticket,
//                          else errorCode "1020"; {"status": "1", "errorCode": "0"} when done
//   GET  mod=iappay act=newPay ptype (1 membership, 2 a film) pid uname: {"orderId"}, else {"error": {"msg"}}
//   GET  queryrecord username: {"status": "00", "balance"} (points, one a hundredth of a yuan)
//   GET  vip uname: {"data": [{"canceltime": ms}]}, an empty list for who never was a member
//   GET  offline username commodity price (hundredths) merOrder: {"result"}: "0000" paid, "0002" a price not
//                          the order's, "1003" too few points, "9001" no such unpaid order of the user
//   GET  getPayResult merOrder: {"stat": "00"} once paid, else "01"
//   GET  sale uname: {"total", "data": the user's orders, newest last}
//
// The external-account login, on the service's root (the account host of the demo configuration):
//   GET /oauth/appsina, /oauth/appqq   the authorisation page: a link "授权并登录" to /oauth/authorize?via=sina|qq
//   GET /oauth/authorize via           302 to /oauth/app<via>callbackdata?code=<one-time code>
//   GET /oauth/appsinacallbackdata, /oauth/appqqcallbackdata  code: the login as JSON, {"status": "1", "bean": the
//                          user, "sso_tk": a new ticket}; a code used or never issued {"status": "0"}
//   GET /user/protocol, /user/backpwdemail   the user agreement and the password recovery page
// The external users are 7101 (Sina Weibo, nickname "微博观众") and 7102 (QQ, nickname "QQ观众").
//
// Users (login name / password):
//   13800138000 or user@demo.qiro    / demo1234   a plain user (uid 7002) with no nickname
//   13900139000 or member@demo.qiro  / vip12345   a senior member (uid 7001, entitled to the paid albums) whose
//                                                 membership ends three days after the service started
//   13700137000 or expired@demo.qiro / old12345   a member whose membership ended ten days before
//   13500135000 or voucher@demo.qiro / ticket123  a member (uid 7003) for twenty more days, not entitled to the paid
//                                                 albums but holding movie vouchers (the play routes count them)
//   13300133000 or notv@demo.qiro    / notv1234   a senior member (uid 7005, user name "notv") for thirty more days
//                                                 whose televisions are all off (the demo television's fixture)
//
// Neither passwords nor tickets are ever logged; `log` gets what a developer trying the demo needs (who logged
// in, the SMS codes sent).
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace demo {

class AccountRoutes {
public:
    using Log = std::function<void(const std::string& line)>;

    static constexpr const char* kPlainUserMobile = "13800138000";
    static constexpr const char* kPlainUserEmail = "user@demo.qiro";
    static constexpr const char* kPlainUserPassword = "demo1234";
    static constexpr const char* kPlainUserId = "7002";
    static constexpr const char* kMemberMobile = "13900139000";
    static constexpr const char* kMemberEmail = "member@demo.qiro";
    static constexpr const char* kMemberPassword = "vip12345";
    static constexpr const char* kMemberId = "7001";
    static constexpr const char* kExpiredMobile = "13700137000";
    static constexpr const char* kExpiredEmail = "expired@demo.qiro";
    static constexpr const char* kExpiredPassword = "old12345";
    static constexpr const char* kExpiredId = "7004";
    static constexpr const char* kVoucherMemberMobile = "13500135000";
    static constexpr const char* kVoucherMemberEmail = "voucher@demo.qiro";
    static constexpr const char* kVoucherMemberPassword = "ticket123";
    static constexpr const char* kVoucherMemberId = "7003";
    static constexpr const char* kNoTvMemberMobile = "13300133000";
    static constexpr const char* kNoTvMemberEmail = "notv@demo.qiro";
    static constexpr const char* kNoTvMemberPassword = "notv1234";
    static constexpr const char* kNoTvMemberId = "7005";
    static constexpr const char* kWeiboUserId = "7101";
    static constexpr const char* kQQUserId = "7102";
    static constexpr const char* kFixedSmsCode = "246810";
    static constexpr std::int64_t kDefaultTicketLifetime = 7 * 86400;
    // The app keeps the tickets of its built-in demo service in this file of its library folder.
    static constexpr const char* kAppTicketFile = "demo-login-tickets.json";

    struct Order {
        std::string id;
        std::string uid;
        std::string ptype;
        std::string pid;
        std::string name;
        int price = 0; // hundredths of a yuan
        std::int64_t created = 0;
        bool paid = false;
    };

    struct User {
        std::string uid;
        std::string username;
        std::string email;
        std::string mobile;
        std::string password;
        std::string nickname;
        std::int64_t vipEndSeconds = 0; // 0: never a member
        bool senior = false;
        int points = 0;
    };

    static std::shared_ptr<AccountRoutes> install(DemoService& service, std::string loginSalt, Log log = {},
                                                  std::string pathPattern = "/android/dynamic\\.php");

    // Keeps the login tickets in the file `path` (user-only access): the valid ones of known users found there
    // are taken now, and the file is written whole after every ticket issued, so a restarted service knows them.
    void keepTicketsIn(std::string path);
    // Tests: tickets issued from now on live this long (seconds; 0 or less: already expired at issue).
    void setTicketLifetime(std::int64_t seconds);
    // Tests: every ticket issued so far is expired.
    void expireTickets();
    std::size_t ticketCount() const;
    std::optional<User> userById(const std::string& uid) const;
    // The uid of a valid ticket of a known user; none for a ticket unknown, expired or never issued.
    std::optional<std::string> uidOfTicket(const std::string& token) const;
    // Tests and scripted runs: a new ticket of the user `uid`, issued as a login issues it (kept in the ticket
    // file when there is one); "" for a user the service does not have.
    std::string issueTicketFor(const std::string& uid);

private:
    struct Ticket {
        std::string uid;
        std::int64_t expires = 0;
    };

    void handle(const Request& request, Response& response);
    void answerLogin(const Request& request, Response& response);
    void answerCheckTicket(const Request& request, Response& response);
    void answerUserByTicket(const Request& request, Response& response);
    void answerNameCheck(const Request& request, Response& response, bool email);
    void answerSMS(const Request& request, Response& response);
    void answerRegister(const Request& request, Response& response);
    User* changingUser(const Request& request, Response& response); // mutex_ held
    void answerChange(const Request& request, Response& response, const std::string& act);
    void answerNewOrder(const Request& request, Response& response);
    void answerBalance(const Request& request, Response& response);
    void answerVipEnd(const Request& request, Response& response);
    void answerPay(const Request& request, Response& response);
    void answerPayResult(const Request& request, Response& response);
    void answerOrders(const Request& request, Response& response);
    void answerThirdUserLogin(const Request& request, Response& response);
    void answerAuthorisationPage(const std::string& via, Response& response);
    void answerAuthorise(const Request& request, Response& response);
    void answerCallback(const Request& request, Response& response);
    // The user of a valid ticket; nullptr for an unknown or expired one (`known` tells which).
    const User* userOfTicket(const std::string& token, bool* known) const; // mutex_ held
    User* userByLoginName(const std::string& name);                        // mutex_ held
    ns::Value bean(const User& user) const;
    std::string issueTicket(const std::string& uid); // a new ticket's token; mutex_ held
    void say(const std::string& line) const;

    const DemoService* owner_ = nullptr; // the routes live and die with the service
    std::string salt_;
    Log log_;
    mutable std::mutex mutex_;
    std::map<std::string, User> users_;                     // by uid; mutex_
    std::map<std::string, Ticket> tickets_;                 // by token; mutex_
    std::int64_t ticketLifetime_ = kDefaultTicketLifetime;  // mutex_
    std::string ticketFile_;                                // "": kept in memory only; mutex_
    std::map<std::string, std::string> smsCodes_;           // by mobile; mutex_
    std::vector<Order> orders_;                             // oldest first; mutex_
    std::map<std::string, std::string> authorisationCodes_; // one-time code -> uid; mutex_
};

} // namespace demo
