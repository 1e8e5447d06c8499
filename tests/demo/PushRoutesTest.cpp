// The follow-push routes share the dynamic API path with the play routes: on one service (as the standalone
// service installs them, push after play) each answers its own requests and leaves the others alone.

#include "demo/src/PushRoutes.h"

#include "demo/src/DemoService.h"
#include "demo/src/PlayRoutes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

namespace {

TEST(PushRoutesTest, PlayAndPushRequestsBothAnswerOnOneService) {
    demo::DemoService service;
    demo::PlayRoutes::install(service, {"stream-salt", "live-salt", "voucher-word"});
    auto push = demo::PushRoutes::install(service);
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);

    struct Case {
        const char* query;
        int status;
        const char* bodyHas;
    } cases[] = {
        {"mod=mob&ctl=timeexpirestamp", 200, "expiretime"},                              // play
        {"mod=minfo&ctl=bookalbum&act=add&devid=tablet&id=100001", 200, "\"status\":1"}, // push
        {"mod=minfo&ctl=bookalbum&act=add&devid=tablet", 400, "missing id"},             // push, no album
        {"mod=minfo&ctl=bookalbum&act=shout&devid=tablet", 404, "unknown act"},          // push, its own 404
        {"mod=nothing&ctl=here", 404, "not found"},                                      // nobody's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto res = client.Get(std::string("/android/dynamic.php?") + c.query);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_NE(res->body.find(c.bodyHas), std::string::npos) << res->body;
    }
    EXPECT_EQ(push->albums("tablet"), std::set<std::string>{"100001"});
}

} // namespace
