// The demo catalogue against the demo play routes over loopback: a poster that plays carries the name and the
// episode count of the album (or video) it plays, wherever the catalogue shows it, and a live item's address, signed
// as the client signs it, dispatches to a live stream.

#include "demo/src/CatalogueRoutes.h"

#include "demo/src/DemoService.h"
#include "demo/src/PlayRoutes.h"
#include "demo/src/SeriesRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr const char* kLiveSalt = "live-salt";

class CatalogueRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo::CatalogueRoutes::install(service);
        demo::PlayRoutes::install(service, {"stream-salt", kLiveSalt, "voucher-word"});
        ASSERT_TRUE(service.start());
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
        client->set_read_timeout(10, 0);
    }
    ns::Value body(const std::string& path) {
        auto res = client->Get(path);
        if (!res) {
            return {};
        }
        return ns::JSONSerialization::parse(res->body).value_or(ns::Value()).value("body");
    }
    ns::Value album(const std::string& pid) {
        return body("/android/dynamic.php?mod=mob&ctl=albumvlist&act=detail&id=" + pid + "&vid=&b=1").value("album");
    }
    ns::Value video(const std::string& vid) {
        return body("/android/dynamic.php?mod=mob&ctl=video&act=detail&id=" + vid);
    }

    demo::DemoService service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(CatalogueRoutesTest, APlayPosterShowsWhatItPlays) {
    const ns::Value home = body("/android/mod/mob/ctl/index/act/index/pcode/010110000.mindex.html");
    ASSERT_TRUE(home.value("block").isArray());
    int checked = 0;
    auto check = [&](const ns::Value& item) {
        if (item.text("at") != "2") {
            return;
        }
        SCOPED_TRACE(item.text("nameCn"));
        const bool isVideo = item.text("type") == "3";
        const ns::Value played = isVideo ? video(item.text("id")) : album(item.text("id"));
        ASSERT_TRUE(played.isDictionary()) << item.text("id");
        EXPECT_EQ(item.text("nameCn"), played.text("nameCn"));
        if (!isVideo) {
            EXPECT_EQ(item.text("episode"), played.text("episode"));
        }
        ++checked;
    };
    for (const auto& item : home.array("focuspic")) {
        check(item);
    }
    for (const auto& block : home.array("block")) {
        for (const auto& item : block.array("video")) {
            check(item);
        }
    }
    EXPECT_GT(checked, 100);

    // A channel's posters and focus pictures name the album their "pid" plays.
    const ns::Value channel = body("/android/mod/mob/ctl/channelindex/act/index/cid/2/pcode/010110000.mindex.html");
    int channelChecked = 0;
    auto checkChannel = [&](const ns::Value& item) {
        if (item.text("at") != "2") {
            return;
        }
        EXPECT_EQ(item.text("nameCn"), album(item.text("pid")).text("nameCn")) << item.text("pid");
        ++channelChecked;
    };
    for (const auto& item : channel.array("focuspic")) {
        checkChannel(item);
    }
    for (const auto& block : channel.array("block")) {
        for (const auto& item : block.array("blockContent")) {
            checkChannel(item);
        }
    }
    EXPECT_GT(channelChecked, 10);
}

// Seconds of media the ffmpeg tools read in a file of the demo media; -1 when they cannot.
double mediaSeconds(const std::string& name) {
    const std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                demo::DemoService::defaultMediaDirectory() + "/" + name + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (pipe && std::fscanf(pipe, "%lf", &seconds) != 1) {
        seconds = -1;
    }
    if (pipe) {
        pclose(pipe);
    }
    return seconds;
}

// The home page's film block opens with a film, and the series plays episodes, both long enough (three minutes
// or more) for the play history to resume them; their details say the length their media really has.
TEST_F(CatalogueRoutesTest, ALongFilmAndASeriesLongEnoughToResume) {
    demo::SeriesRoutes::install(service, "stream-salt");
    const ns::Value home = body("/android/mod/mob/ctl/index/act/index/pcode/010110000.mindex.html");
    ns::Value first;
    for (const auto& block : home.array("block")) {
        if (block.text("cname") == "电影") {
            first = block.value("video").at(0);
        }
    }
    ASSERT_TRUE(first.isDictionary());
    EXPECT_EQ(first.text("id"), demo::PlayRoutes::kFilmVideo);
    EXPECT_EQ(first.text("type"), "3");
    EXPECT_EQ(first.text("at"), "2");

    const ns::Value film = video(demo::PlayRoutes::kFilmVideo);
    EXPECT_EQ(film.text("nameCn"), demo::PlayRoutes::kFilmName);
    const double filmSeconds = std::stod(film.text("duration"));
    EXPECT_GE(filmSeconds, 180);
    EXPECT_NEAR(mediaSeconds(demo::PlayRoutes::kFilmMedia), filmSeconds, 1.0);

    const ns::Value episodes = body(std::string("/android/dynamic.php?mod=mob&ctl=albumvlist&act=detail&id=") +
                                    demo::SeriesRoutes::kSeriesAlbum + "&vid=&b=1")
                                   .value("videoList")
                                   .array("videoInfo");
    ASSERT_FALSE(episodes.empty());
    const double episodeSeconds = std::stod(episodes.at(0).text("duration"));
    EXPECT_GE(episodeSeconds, 180);
    EXPECT_NEAR(mediaSeconds(demo::SeriesRoutes::kSeriesMedia), episodeSeconds, 1.0);
}

// Every playable demo video streams media as long as its detail says, in each definition; the wrong-length album
// alone says 30 minutes of a 3-second clip, a service's fault kept for the player's tests.
TEST_F(CatalogueRoutesTest, DetailsSayTheLengthTheirStreamsHave) {
    const std::string tm = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    const std::string prefix = service.baseURL();
    std::map<std::string, double> probed; // media file -> seconds
    // Seconds of the media a stream file's main address dispatches to.
    auto streamedSeconds = [&](const ns::Value& file) {
        std::string address = file.text("mainUrl");
        if (address.rfind(prefix, 0) != 0) {
            return -1.0;
        }
        auto res = client->Get(address.substr(prefix.size()));
        if (!res || res->status != 200) {
            return -1.0;
        }
        const std::string location = ns::JSONSerialization::parse(res->body).value_or(ns::Value()).text("location");
        const std::string media = prefix + "/media/";
        if (location.rfind(media, 0) != 0) {
            return -1.0;
        }
        const std::string name = location.substr(media.size());
        if (!probed.count(name)) {
            probed[name] = mediaSeconds(name);
        }
        return probed[name];
    };
    const std::string wrong = std::to_string(demo::PlayRoutes::kWrongLengthFirstVideo);
    for (const std::string vid : {"200001", "200002", "220004", demo::PlayRoutes::kFilmVideo, "200011", "210011",
                                  "210012", "305001", "305121", wrong.c_str()}) {
        SCOPED_TRACE(vid);
        const double declared = std::stod(video(vid).text("duration"));
        const std::string mmsid = "m" + vid;
        const ns::Value infos = body("/android/dynamic.php?mod=minfo&ctl=videofile&act=index&mmsid=" + mmsid +
                                     "&tm=" + tm + "&key=" + ns::md5Hex(mmsid + "," + tm + ",stream-salt"))
                                    .value("videofile")
                                    .value("infos");
        ASSERT_TRUE(infos.isDictionary());
        for (const char* rate : {"mp4_350", "mp4_1000", "mp4_1300"}) {
            const double streamed = streamedSeconds(infos.value(rate));
            if (vid == wrong) {
                EXPECT_NEAR(streamed, 3, 0.5) << rate;
                EXPECT_EQ(declared, 1800);
            } else {
                EXPECT_NEAR(streamed, declared, 1.0) << rate;
            }
        }
    }
}

TEST_F(CatalogueRoutesTest, LiveItemsDispatchOnceSigned) {
    const std::string tm = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
        600);
    // The client puts the service's expiry in place of the address's "tm" and signs code, tm and the live salt.
    auto dispatched = [&](std::string address, const std::string& code) {
        const std::string prefix = "http://127.0.0.1:" + std::to_string(service.port());
        EXPECT_EQ(address.rfind(prefix, 0), 0u) << address;
        address = address.substr(prefix.size());
        const auto at = address.find("tm=0");
        EXPECT_NE(at, std::string::npos) << address;
        if (at == std::string::npos) {
            return false;
        }
        address.replace(at, 4, "tm=" + tm);
        address += "&key=" + ns::md5Hex(code + "," + tm + "," + kLiveSalt);
        auto res = client->Get(address);
        return res && res->status == 200 && res->body.find("nodelist") != std::string::npos;
    };
    const ns::Value home = body("/android/mod/mob/ctl/index/act/index/pcode/010110000.mindex.html");
    const ns::Value live = home.array("block").at(7).array("video").at(0).value("atList").value("at_6");
    EXPECT_TRUE(dispatched(live.text("url_high"), live.text("streamCode")));
    for (const auto& block :
         body("/android/mod/mob/ctl/channelindex/act/index/cid/2/pcode/010110000.mindex.html").array("block")) {
        for (const auto& item : block.array("blockContent")) {
            if (item.text("at") == "3") {
                EXPECT_TRUE(dispatched(item.text("streamUrl"), item.text("streamCode")));
            }
        }
    }
}

} // namespace
