// The routes the client talks to, as both the standalone service and the app's in-process service install them:
// the module fixtures would answer every request of the dynamic API path, so the play, search and follow-push
// routes must still answer their own requests before them.

#include "demo/src/ClientRoutes.h"

#include "demo/src/BootRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

TEST(ClientRoutesTest, EachRequestReachesTheRouteThatOwnsIt) {
    demo::DemoService service;
    // A resolver that names a module with a fixture for every request, as if each were the launch check.
    auto push = demo::installClientRoutes(service, [](const std::string&) { return 58; },
                                          {"stream-salt", "live-salt", "voucher-word"});
    ASSERT_TRUE(push);
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);

    struct Case {
        const char* path;
        int status;
        const char* bodyHas;
    } cases[] = {
        {"/android/dynamic.php?mod=minfo&ctl=apistatus&act=index", 200, "\"apistatus\""},                     // fixture
        {"/android/dynamic.php?mod=mob&ctl=timeexpirestamp", 200, "expiretime"},                              // play
        {"/android/dynamic.php?mod=minfo&ctl=bookalbum&act=add&devid=tablet&id=100001", 200, "\"status\":1"}, // push
        {"/android/dynamic.php?mod=minfo&ctl=bookalbum&act=open&devid=tablet", 200, "\"status\":1"},          // push
        {"/android/dynamic.php?mod=mob&ctl=searchmix&act=index&wd=%E6%98%9F%E6%B2%B3&pn=1&ps=30", 200,
         "\"album_list\""},                           // search
        {"/posters/drama.png?w=20&h=30", 200, "PNG"}, // the catalogue's posters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = client.Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_NE(res->body.find(c.bodyHas), std::string::npos) << res->body.substr(0, 200);
    }
    EXPECT_EQ(push->albums("tablet"), std::set<std::string>{"100001"});
    EXPECT_TRUE(push->pushesOn("tablet"));
}

// A shortened preview changes the configuration's preview length alone: the upgrade check on the same endpoint and
// the routes installed before it answer as they did.
TEST(ClientRoutesTest, AShortenedPreviewNamesItsLengthInTheConfigurationOnly) {
    demo::DemoService service;
    demo::installClientRoutes(service, [](const std::string&) { return 58; },
                              {"stream-salt", "live-salt", "voucher-word"});
    demo::BootRoutes::installPreviewLength(service, 7);
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);
    const auto freetime = [&](const char* path) {
        auto res = client.Get(path);
        EXPECT_TRUE(res && res->status == 200);
        auto json = ns::JSONSerialization::parse(res ? res->body : "");
        EXPECT_TRUE(json && json->value("header").text("status") == "1");
        return json ? json->value("body").value("freetime").text("time") : "";
    };
    EXPECT_EQ(freetime("/android/dynamic.php?mod=minfo&ctl=apistatus&act=index&osversion=12&devid=d"), "7");
    EXPECT_EQ(freetime("/android/dynamic.php?mod=minfo&ctl=apistatus&act=index"), "360");
    auto play = client.Get("/android/dynamic.php?mod=mob&ctl=timeexpirestamp");
    ASSERT_TRUE(play);
    EXPECT_NE(play->body.find("expiretime"), std::string::npos);
}

} // namespace

namespace {

// The login tickets kept in a file: a service started again on the same file still knows a ticket issued before
// its restart (the built-in demo's "下次自动登录"), and a damaged file only loses the tickets.
TEST(ClientRoutesTest, LoginTicketsKeptInAFileOutliveARestart) {
    const std::string folder = testing::TempDir() + "qiro-tickets-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/tickets.json";
    const auto started = [&](demo::DemoService& service) {
        demo::installClientRoutes(
            service, [](const std::string&) { return 0; }, {"s", "l", "v", "f", "u", "login"}, {}, file);
        return service.start();
    };
    const auto checkTicket = [](demo::DemoService& service, const std::string& token) {
        httplib::Client client("127.0.0.1", service.port());
        auto res = client.Get("/android/dynamic.php?mod=passport&ctl=index&act=clientCheckTicket&tk=" + token);
        return res ? res->body : std::string("(no answer)");
    };
    std::string token;
    {
        demo::DemoService service;
        ASSERT_TRUE(started(service));
        const std::string name = demo::AccountRoutes::kPlainUserEmail;
        const std::string password = demo::AccountRoutes::kPlainUserPassword;
        httplib::Client client("127.0.0.1", service.port());
        auto res = client.Post("/android/dynamic.php?mod=passport&ctl=index&act=newLogin",
                               httplib::Params{{"loginname", name},
                                               {"password", password},
                                               {"devid", "tablet"},
                                               {"version", "1"},
                                               {"sign", ns::md5Hex("1" + name + password + "tablet" + "login")}});
        ASSERT_TRUE(res);
        const auto answer = ns::JSONSerialization::parse(res->body);
        ASSERT_TRUE(answer) << res->body;
        token = answer->value("bean").text("tv_token");
        ASSERT_FALSE(token.empty()) << res->body;
        EXPECT_EQ(checkTicket(service, token), "{\"status\":1}");
    }
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    {
        demo::DemoService service;
        ASSERT_TRUE(started(service));
        EXPECT_EQ(checkTicket(service, token), "{\"status\":1}");
        EXPECT_EQ(checkTicket(service, "not-issued"), "{\"status\":0}");
    }
    std::ofstream(file) << "{\"" << token << "\": ";
    {
        demo::DemoService service;
        ASSERT_TRUE(started(service));
        EXPECT_EQ(checkTicket(service, token), "{\"status\":0}");
    }
    std::filesystem::remove_all(folder);
}

} // namespace
