// The videos the demo's search answers name are videos the demo has: each own-site video of the recommendations
// and of a keyword's video pages has a detail of its title.

#include "demo/src/SearchRoutes.h"

#include "demo/src/DemoService.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

namespace {

class SearchRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo::PlayRoutes::install(service, {"stream-salt", "live-salt", "voucher-word"});
        ASSERT_TRUE(service.start());
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
        client->set_read_timeout(10, 0);
    }
    ns::Value envelope(const std::string& path) {
        auto res = client->Get(path);
        if (!res || res->status != 200) {
            return {};
        }
        return ns::JSONSerialization::parse(res->body).value_or(ns::Value());
    }
    // The name of a video's detail; "" when the demo has no such video.
    std::string detailName(const std::string& vid) {
        const ns::Value answer = envelope("/android/dynamic.php?mod=mob&ctl=video&act=detail&id=" + vid);
        if (answer.value("header").text("status") != "1") {
            return "";
        }
        return answer.value("body").text("nameCn");
    }
    // The detail names the title the search names (channels name episodes and programmes alike).
    void expectPlayable(const std::string& vid, const std::string& name) {
        SCOPED_TRACE(vid + " " + name);
        const std::string title = name.substr(0, name.find(' '));
        EXPECT_EQ(detailName(vid).substr(0, title.size()), title);
        ++checked;
    }

    demo::DemoService service;
    std::unique_ptr<httplib::Client> client;
    int checked = 0;
};

TEST_F(SearchRoutesTest, RecommendedAndFoundVideosHaveDetailsOfTheirTitles) {
    const ns::Value recommended =
        ns::JSONSerialization::parse(demo::SearchRoutes::recommendBody(service.baseURL())).value_or(ns::Value());
    for (const auto& item : recommended.array("r")) {
        if (item.text("type") == "3") {
            expectPlayable(item.text("id"), item.text("title"));
        }
    }
    EXPECT_GE(checked, 1) << "the recommendations hold single videos";

    // Own-site videos of generated titles (北境), of the introduced albums and of the long album (长河).
    for (const char* keyword : {"北境", "孤城", "长河"}) {
        const ns::Value page =
            ns::JSONSerialization::parse(demo::SearchRoutes::videoPageBody(service.baseURL(), keyword, "", 1, 40))
                .value_or(ns::Value());
        for (const auto& video : page.array("video_list")) {
            if (video.text("play") == "1") {
                expectPlayable(video.text("vid"), video.text("name"));
            }
        }
    }
    EXPECT_GE(checked, 20);
}

} // namespace
