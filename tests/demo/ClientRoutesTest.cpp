// The routes the client talks to, as both the standalone service and the app's in-process service install them:
// the module fixtures would answer every request of the dynamic API path, so the play, search and follow-push
// routes must still answer their own requests before them.

#include <gtest/gtest.h>
#include <httplib.h>

#include <set>
#include <string>

#include "demo/src/BootRoutes.h"
#include "demo/src/ClientRoutes.h"
#include "platform/foundation/JSONSerialization.h"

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
