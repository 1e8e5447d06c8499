/*
 * Checks how a video's JSON becomes a model and what the model then answers about playing,
 * downloading, its icon and its web page. Most tests start from one stored JSON object, swap a
 * single key through videoWith() and compare the built model, or its refusal, with a table row.
 * Default code types come from the settings, which the test class replaces with a store of its
 * own. The download lookup and the web host are static on the model, so they are shared by all its
 * objects and put back after each test.
 */
#include "service/VideoModel.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The path starts at the source folder set by the build, so the working directory does not matter.
// A file that cannot be opened gives an empty text, not an error.
std::string fixtureText(const std::string& name) {
    std::ifstream in(std::filesystem::path(QIRO_TEST_SOURCE_DIR) / "tests" / "service" / "fixtures" / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A failed parse becomes a null value, which modelWithJSON() refuses, so a broken fixture shows up
// as a missing model in the calling test.
ns::Value fixture(const std::string& name) {
    auto v = ns::JSONSerialization::parse(fixtureText(name));
    return v ? *v : ns::Value();
}

// Replacement values are often bare, such as 4 or null, so this parse passes a flag that fixture()
// does without. A text that fails to parse comes back as a null value, so a typing mistake in a
// table row can look like a removed key.
ns::Value parse(const std::string& text) {
    auto v = ns::JSONSerialization::parse(text, true);
    return v ? *v : ns::Value();
}

// The fixture with one key replaced by a JSON value (absent removes the key).
std::shared_ptr<VideoModel> videoWith(const std::string& key, const std::string& json) {
    // The object is read anew on each call, so a key changed for one case cannot leak into the
    // next.
    ns::Value object = fixture("video.json");
    object.set(key, json.empty() ? ns::Value() : parse(json));
    return NQJSONModel::modelWithJSON<VideoModel>(object);
}

class VideoModelTest : public ::testing::Test {
protected:
    // The lookup set by the download test captures that test's locals by reference. Clearing it
    // here, which also happens after a failed ASSERT, keeps a later test from calling into a
    // finished one.
    void TearDown() override {
        VideoModel::setDownloadRecordLookup({});
        VideoModel::setWebSiteHost(VideoModel::kDefaultWebSiteHost);
    }
    servicetest::CatalogueEnvironment env; // settings store of the test's own
};

TEST_F(VideoModelTest, FixtureMaps) {
    auto v = NQJSONModel::modelWithJSON<VideoModel>(fixture("video.json"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->id(), "2031457");
    EXPECT_EQ(v->cid(), "2");
    EXPECT_EQ(v->nameCn(), "山河故人 第1集");
    EXPECT_EQ(v->type(), 3);
    EXPECT_EQ(v->btime(), 92);
    EXPECT_EQ(v->etime(), 2615);
    EXPECT_EQ(v->duration(), 2703);
    // The number and the text it was read from are both kept: duration() gives 2703 and
    // __duration() gives "2703".
    EXPECT_EQ(v->__duration(), "2703");
    EXPECT_EQ(v->mid(), "5520931");
    EXPECT_EQ(v->episode(), 1);
    EXPECT_EQ(v->episodeInfo(), "1");
    EXPECT_EQ(v->porder(), 1);
    EXPECT_TRUE(v->play());
    EXPECT_FALSE(v->jump());
    EXPECT_FALSE(v->pay());
    EXPECT_TRUE(v->download());
    ASSERT_TRUE(v->picCollections());
    EXPECT_EQ(v->picCollections()->pic200_150(), "http://img.qiro.test/v/2031457/200_150.jpg");
    EXPECT_EQ(v->controlAreas(), (std::vector<std::string>{"CN", "HK", "MO"}));
    EXPECT_EQ(v->disableType(), "2");
    EXPECT_EQ(v->__brList(), (std::vector<std::string>{"mp4_350", "mp4_1000", "mp4_1300"}));
    // Code types are small numbers standing for the offered names: mp4_350 is 1, mp4_1000 is 2 and
    // mp4_1300 is 3.
    EXPECT_EQ(v->brList(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v->videoType(), "0001");
    EXPECT_TRUE(v->isMainVideo());
    EXPECT_EQ(v->pid(), "88017");
    EXPECT_EQ(v->icon(), "http://img.qiro.test/v/2031457/300_300.jpg");
    EXPECT_TRUE(v->isPlaySupported());
    EXPECT_TRUE(v->isDownloadSupported());
    EXPECT_FALSE(v->isDownloadDisabledByVIP());
}

TEST_F(VideoModelTest, MalformedObjectsAreRefused) {
    // The rows separate required keys from optional ones. Leaving out "cid" or "picAll" refuses
    // the object, while leaving out "pid" does not. An optional key still needs a fitting kind of
    // value: "episode" may be null but not an object. A number for "type" must fit an int, so
    // 3000000000, above 2147483647, is refused.
    struct Case {
        const char* key;
        const char* json; // "" removes the key
        bool built;
    } cases[] = {
        {"mid", "", false},
        {"mid", "null", false},
        {"id", "[\"2031457\"]", false},
        {"nameCn", "{}", false},
        {"cid", "", false},
        {"brList", "", false},
        {"brList", "\"mp4_350\"", false}, // a text where a list is required, no converter
        {"brList", "[{\"name\":\"mp4_350\"}]", false},
        {"brList", "[null]", false},
        {"picAll", "", false},
        {"picAll", "\"http://img\"", false},
        {"type", "", false},
        {"type", "null", false},
        {"type", "1e30", false},
        {"type", "3000000000", false},
        {"type", "-3000000000", false},
        {"play", "", false},
        {"pay", "null", false},
        {"download", "[1]", false},
        {"controlAreas", "7", false},
        {"controlAreas", "null", true},
        {"episode", "{}", false},
        {"episode", "null", true},
        {"pid", "", true},
        {"videoType", "", true},
        {"description", "[1,2]", true}, // not kept by the model
    };
    for (const auto& c : cases) {
        EXPECT_EQ(videoWith(c.key, c.json) != nullptr, c.built) << c.key << " = " << c.json;
    }

    EXPECT_FALSE(ns::JSONSerialization::parse(fixtureText("video_truncated.json")));
    EXPECT_FALSE(NQJSONModel::modelWithJSON<VideoModel>(ns::Value()));
    EXPECT_FALSE(NQJSONModel::modelWithJSON<VideoModel>(parse("[]")));
}

TEST_F(VideoModelTest, ConvertersAndNumbers) {
    // Rows that change "type" expect "play" as the fixture has it, and the other way round, so
    // each row also shows that the second field is left alone. Fractions are cut, 2.9 to 2. For
    // "play" the kind of value counts: the number 2 is true, the text "2" is false and the text
    // "1abc" is true.
    struct Case {
        const char* key;
        const char* json;
        int type;
        bool play;
    } cases[] = {
        {"type", "\"4\"", 0, true},  {"type", "4", 4, true},        {"type", "\" 2x\"", 2, true},
        {"type", "\"\"", 0, true},   {"type", "2.9", 2, true},      {"play", "\"true\"", 3, false},
        {"play", "2", 3, true},      {"play", "\"1abc\"", 3, true}, {"play", "0", 3, false},
        {"play", "\"2\"", 3, false},
    };
    for (const auto& c : cases) {
        auto v = videoWith(c.key, c.json);
        ASSERT_TRUE(v) << c.key << " = " << c.json;
        EXPECT_EQ(v->type(), c.type) << c.key << " = " << c.json;
        EXPECT_EQ(v->play(), c.play) << c.key << " = " << c.json;
    }
    // The text is split at the commas and nothing is trimmed, so the second area keeps its leading
    // space. An empty text therefore gives one empty entry, not an empty list.
    auto spaced = videoWith("controlAreas", "\"CN, HK\"");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->controlAreas(), (std::vector<std::string>{"CN", " HK"}));
    auto empty = videoWith("controlAreas", "\"\"");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->controlAreas(), (std::vector<std::string>{""}));
    auto array = videoWith("controlAreas", "[\"CN\",86]");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->controlAreas(), (std::vector<std::string>{"CN", "86"}));
    auto numbers = videoWith("episode", "12");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->__episode(), "12");
    // A text that is no number reads as 0 and the model is still built.
    auto odd = videoWith("btime", "\"abc\"");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->btime(), 0);
    // A text too large for an int is accepted, unlike the number 3000000000 for "type", which
    // refuses the object.
    auto huge = videoWith("etime", "\"99999999999\"");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->etime(), 2147483647); // the platform's reading clamps
}

// Offered code types and the code type to play or download, against the settings' defaults.
TEST_F(VideoModelTest, CodeTypesTable) {
    // The default is used when it is offered, otherwise the highest offered code: with {2, 3} a
    // default of 2 stays 2, while a default of 1 becomes 3. Codes come out in ascending order
    // whatever the order of the names. An empty list has no codes at all, whereas a list of
    // unknown names has an empty set; both give 0, meaning nothing to play. Names must match
    // exactly, including case and trailing spaces.
    struct Case {
        const char* brList;
        std::optional<std::vector<int>> codes;
        int defaultPlay, play;
        int defaultDownload, download;
    } cases[] = {
        {R"(["mp4_1000","mp4_1300"])", std::vector<int>{2, 3}, 2, 2, 1, 3},
        {R"(["mp4_1000","mp4_1300"])", std::vector<int>{2, 3}, 1, 3, 3, 3},
        {R"(["mp4_1300","mp4_350"])", std::vector<int>{1, 3}, 2, 3, 1, 1},
        {R"(["mp4_350"])", std::vector<int>{1}, 3, 1, 2, 1},
        {R"([])", std::nullopt, 2, 0, 2, 0},
        {R"(["flv_350","mp4_720","MP4_350","mp4_350 "])", std::vector<int>{}, 2, 0, 2, 0},
    };
    for (const auto& c : cases) {
        SettingManager::setDefaultBitrateOfPlay(c.defaultPlay);
        SettingManager::setDefaultBitrateOfDownload(c.defaultDownload);
        auto v = videoWith("brList", c.brList);
        ASSERT_TRUE(v) << c.brList;
        EXPECT_EQ(v->brList(), c.codes) << c.brList;
        EXPECT_EQ(v->getValidPlayBitrate(), c.play) << c.brList;
        EXPECT_EQ(v->getValidDownloadBitrate(), c.download) << c.brList;
        EXPECT_EQ(v->isPlaySupported(), c.play != 0) << c.brList; // the fixture's "play" is "1"
    }
}

// What a paid, a free and a web-only video may do here.
TEST_F(VideoModelTest, PermissionsTable) {
    // Playing needs the play flag and a known code type; payment does not block it. Downloading
    // needs the download flag, a known code type and a video that is not paid, and it ignores the
    // play flag, as the fourth row shows. The VIP answer is true when payment is the sole
    // obstacle, so it stays false if the download flag is off or no code type is known.
    struct Case {
        bool play, pay, download;
        const char* brList;
        bool playSupported, downloadSupported, disabledByVIP;
    } cases[] = {
        {true, false, true, R"(["mp4_350"])", true, true, false},
        {true, true, true, R"(["mp4_350"])", true, false, true},
        {true, true, false, R"(["mp4_350"])", true, false, false},
        {false, false, true, R"(["mp4_350"])", false, true, false},
        {true, false, true, R"([])", false, false, false},
        {true, true, true, R"(["hls"])", false, false, false},
    };
    for (const auto& c : cases) {
        auto v = videoWith("brList", c.brList);
        ASSERT_TRUE(v);
        v->setPlay(c.play);
        v->setPay(c.pay);
        v->setDownload(c.download);
        SCOPED_TRACE(testing::Message() << c.play << c.pay << c.download << c.brList);
        EXPECT_EQ(v->isPlaySupported(), c.playSupported);
        EXPECT_EQ(v->isDownloadSupported(), c.downloadSupported);
        EXPECT_EQ(v->isDownloadDisabledByVIP(), c.disabledByVIP);
    }
}

TEST_F(VideoModelTest, IconAndWebPage) {
    // Sizes are tried from 300*300 through 200*150 to 120*90, and the first usable text wins.
    // Blanks, line breaks and the text "(null)" count as missing, and other sizes are not
    // considered. The third row needs its own raw string delimiter because "(null)" contains the
    // characters that would end a plain one.
    struct Case {
        const char* pics;
        OptionalText icon;
    } cases[] = {
        {R"({"300*300":"a","200*150":"b","120*90":"c"})", "a"},
        {R"({"300*300":" \n","200*150":"b","120*90":"c"})", "b"},
        {R"j({"300*300":"(null)","200*150":"","120*90":"c"})j", "c"},
        {R"({"400*300":"d"})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto v = videoWith("picAll", c.pics);
        ASSERT_TRUE(v) << c.pics;
        EXPECT_EQ(v->icon(), c.icon) << c.pics;
    }
    auto v = videoWith("videoType", "\"0002\"");
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->isMainVideo());
    EXPECT_EQ(v->getJumpOutPlayUrl(), "http://www.qiro.tv/ptv/vplay/2031457.html");
    // The host is read when the address is built, so the change shows on a model that already
    // exists.
    VideoModel::setWebSiteHost("www.example.test");
    EXPECT_EQ(v->getJumpOutPlayUrl(), "http://www.example.test/ptv/vplay/2031457.html");
}

TEST_F(VideoModelTest, DownloadStateByRecordStatus) {
    // The record type belongs to the downloads subsystem; the model only passes the pointer on, so any live
    // object stands in for it here.
    auto storage = std::make_shared<int>(0);
    // This pointer shares ownership with the int and merely carries another type. Releasing it
    // destroys the int, so the record type is never constructed, read or destroyed here.
    std::shared_ptr<NQDownloadCommand> record(storage, reinterpret_cast<NQDownloadCommand*>(storage.get()));
    std::string status;
    std::vector<std::string> asked;
    // The lookup reads the status by reference, so each table row changes the next answer without
    // installing a new lookup.
    VideoModel::setDownloadRecordLookup([&](const std::string& vid) {
        asked.push_back(vid);
        return VideoModel::DownloadRecord{status.empty() ? nullptr : record, status};
    });

    auto v = NQJSONModel::modelWithJSON<VideoModel>(fixture("video.json"));
    ASSERT_TRUE(v);
    // Any record counts as downloaded, even one with an unknown status. Statuses are compared as
    // whole values, not as bits: 3 is neither downloading (1) nor paused (2).
    struct Case {
        const char* status; // "" means no record
        bool downloaded, downloading, paused, complete;
    } cases[] = {
        {"", false, false, false, false}, {"1", true, true, false, false},    {"16", true, true, false, false},
        {"2", true, false, true, false},  {"8", true, false, true, false},    {"4", true, false, false, true},
        {"3", true, false, false, false}, {"abc", true, false, false, false},
    };
    for (const auto& c : cases) {
        status = c.status;
        SCOPED_TRACE(c.status);
        EXPECT_EQ(v->isAlreadyDownloaded(), c.downloaded);
        EXPECT_EQ(v->isAlreadyDownloading(), c.downloading);
        EXPECT_EQ(v->isDownloadPause(), c.paused);
        EXPECT_EQ(v->isAlreadyDownloadComplete(), c.complete);
        EXPECT_EQ(v->getDBDownloadedInfo(), status.empty() ? nullptr : record);
    }
    // The lookup is asked with the video id, not with the media id 5520931.
    EXPECT_EQ(asked.front(), "2031457");

    // A blank media id answers NO without asking; the record itself is still found by the video id.
    status = "4";
    asked.clear();
    v->setMid(" ");
    EXPECT_FALSE(v->isAlreadyDownloaded());
    EXPECT_FALSE(v->isAlreadyDownloadComplete());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(v->getDBDownloadedInfo(), record);
    // An empty video id finds no record although the lookup would still return one.
    v->setId("");
    EXPECT_EQ(v->getDBDownloadedInfo(), nullptr);

    // Without a download table nothing is downloaded.
    VideoModel::setDownloadRecordLookup({});
    // Both ids are restored so that the missing lookup is the one remaining reason for the answers
    // below.
    v->setMid("5520931");
    v->setId("2031457");
    EXPECT_FALSE(v->isAlreadyDownloaded());
    EXPECT_EQ(v->getDBDownloadedInfo(), nullptr);
}

} // namespace
