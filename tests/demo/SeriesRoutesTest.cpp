// The demo's long series over loopback: pages of 60 with a partial last page, the page holding a requested
// episode, and stream files that are signed like the play routes' (wrong keys refused, stale times expired).

#include "demo/src/SeriesRoutes.h"

#include "demo/src/DemoService.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// The routes are installed with this salt and the tests hash with it, so a key built as md5 of
// "mmsid,tm,salt" matches only while both use the same constant.
constexpr const char* kSalt = "series-test-salt";

class SeriesRoutesTest : public ::testing::Test {
protected:
    // The routes go in before the service starts, and the client comes last because it needs the
    // port of the running service.
    void SetUp() override {
        demo::SeriesRoutes::install(service, kSalt);
        ASSERT_TRUE(service.start());
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
        client->set_read_timeout(10, 0);
    }
    // The answer's body, with its status in "status" (HTTP status when the answer is no envelope).
    ns::Value get(const std::string& query, std::string* status = nullptr) {
        // When no response arrives, the body is empty and the caller's status keeps its old value.
        // Successive checks on one status variable should therefore expect different values, as
        // "403", "5" and "1" do below.
        auto res = client->Get("/android/dynamic.php?" + query);
        if (!res) {
            return {};
        }
        auto json = ns::JSONSerialization::parse(res->body).value_or(ns::Value());
        // Only a text status in the header counts as the envelope's; with any other answer the
        // HTTP code stands in, so one string comparison covers both kinds of refusal.
        if (status) {
            *status = json.value("header").value("status").isText() ? json.value("header").value("status").text()
                                                                    : std::to_string(res->status);
        }
        return json.value("body");
    }
    // Whole seconds as text, since the same characters must go into both the query and the hashed
    // key.
    static std::string now() {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }

    demo::DemoService service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(SeriesRoutesTest, PagesOfSixtyWithAPartialLastPage) {
    // With 250 episodes, four full pages cover 240, so page 5 starts at 400241 and holds the
    // remaining 10. Episode 245 lies on that page, and its vid wins over the b=1 sent along with
    // it.
    struct Case {
        const char* query;
        std::size_t videos;
        const char* pagenum;
        const char* first;
    } cases[] = {
        {"mod=mob&ctl=albumvlist&act=detail&id=100250&b=1", 60, "1", "400001"},
        {"mod=mob&ctl=albumvlist&act=detail&id=100250&b=5", 10, "5", "400241"},
        {"mod=mob&ctl=albumvlist&act=detail&id=100250&b=9", 60, "1", "400001"}, // past the end: the first page
        {"mod=mob&ctl=albumvlist&act=detail&id=100250&vid=400245&b=1", 10, "5", "400241"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const ns::Value body = get(c.query);
        const ns::Value list = body.value("videoList").value("videoInfo");
        // Stops the test before the first element of something other than an array is read.
        ASSERT_TRUE(list.isArray());
        EXPECT_EQ(list.count(), c.videos);
        // The page number is that of the page served, not the one asked for: b=9 reports "1".
        EXPECT_EQ(body.value("videoList").value("pagenum").text(), c.pagenum);
        EXPECT_EQ(list.at(0).value("id").text(), c.first);
        EXPECT_EQ(body.value("album").value("platformVideoNum").text(), "250");
    }
    EXPECT_EQ(get("mod=mob&ctl=video&act=detail&id=400250").value("nameCn").text(), "山海长歌 第250集");
}

TEST_F(SeriesRoutesTest, StreamFilesAreSignedAndPointAtTheSeriesClip) {
    const std::string mmsid = "s400007";
    const std::string tm = now();
    std::string status;
    get("mod=minfo&ctl=videofile&act=index&mmsid=" + mmsid + "&tm=" + tm + "&key=wrong", &status);
    EXPECT_EQ(status, "403");
    // Two hours back. The key sent with it is computed over this same stale time, so the signature
    // matches and the age alone causes the "5".
    const std::string stale = std::to_string(std::stoll(tm) - 7200);
    get("mod=minfo&ctl=videofile&act=index&mmsid=" + mmsid + "&tm=" + stale +
            "&key=" + ns::md5Hex(mmsid + "," + stale + "," + kSalt),
        &status);
    EXPECT_EQ(status, "5");
    // Same mmsid and time as the refused first request; only the key differs.
    const ns::Value body = get("mod=minfo&ctl=videofile&act=index&mmsid=" + mmsid + "&tm=" + tm +
                                   "&key=" + ns::md5Hex(mmsid + "," + tm + "," + kSalt),
                               &status);
    EXPECT_EQ(status, "1");
    // Each quality leads to the same clip through the dispatch path; the host is not compared
    // here.
    for (const char* stream : {"mp4_350", "mp4_1000", "mp4_1300"}) {
        const std::string url = body.value("videofile").value("infos").value(stream).value("mainUrl").text();
        EXPECT_NE(url.find("/play/dispatch/ok?file=series_320x180.mp4"), std::string::npos) << stream;
    }
}

// A download's stream files (tss "no") dispatch to the media host once one is set, as to a content network; a
// stream that plays always comes from the service itself.
TEST(SeriesMediaHostTest, DownloadsDispatchToTheMediaHost) {
    demo::DemoService service;
    // The first entry is the salt that signs the stream file requests below.
    demo::PlayRoutes::install(service, {kSalt, "", "", "", "", ""});
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);
    // Follows both hops a player makes: a signed request yields the dispatch address of one
    // quality, and the dispatch answer names the final location. The time is taken afresh on each
    // call so the key stays current.
    auto location = [&](bool download) {
        const std::string mmsid = "s400002";
        const std::string tm = std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        auto files = client.Get("/android/dynamic.php?mod=minfo&ctl=videofile&act=index&mmsid=" + mmsid + "&tm=" + tm +
                                "&key=" + ns::md5Hex(mmsid + "," + tm + "," + kSalt) + (download ? "&tss=no" : ""));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // lambda returns a string.
        EXPECT_TRUE(files);
        const std::string dispatch = ns::JSONSerialization::parse(files ? files->body : "")
                                         .value_or(ns::Value())
                                         .value("body")
                                         .value("videofile")
                                         .value("infos")
                                         .value("mp4_1000")
                                         .value("mainUrl")
                                         .text();
        // The client takes a path, so the service's base address is cut off the front; the
        // dispatch address must start with it even when a media host is set.
        auto answer = client.Get(dispatch.substr(service.baseURL().size()));
        EXPECT_TRUE(answer);
        return ns::JSONSerialization::parse(answer ? answer->body : "").value_or(ns::Value()).value("location").text();
    };
    const std::string media = "/media/series_320x180.mp4";
    EXPECT_EQ(location(true), service.url(media));
    // Set while the service is running, so the same download asked before and after shows the
    // change.
    service.setMediaHost("media.localhost");
    EXPECT_EQ(service.mediaBaseURL(), "http://media.localhost:" + std::to_string(service.port()));
    EXPECT_EQ(location(true), service.mediaBaseURL() + media);
    // The media host is still set here; leaving out tss=no is what keeps the location on the
    // service.
    EXPECT_EQ(location(false), service.url(media));
}

} // namespace
