/*
 * JSON literals become live models through NQJSONModel::modelWithJSON, and the checks then read
 * their fields, addresses, indexes and titles. The json() helper parses a text and channel() takes
 * it on to a single model, so a null pointer is how a test sees that a required key was missing.
 * No service or fixture is involved; each test builds its own input.
 */
#include "Player/code/Live/LiveModels.h"

#include "Utility/ExtensionNSString/MD5.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kSalt = "00112233445566778aa"; // a dummy of the configured form

// A text that does not parse records a failure naming it and yields a default Value, so the
// caller's own check on the model still runs.
ns::Value json(const std::string& text) {
    auto value = ns::JSONSerialization::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(ns::Value());
}

std::shared_ptr<LiveChannelModel> channel(const std::string& text) {
    return NQJSONModel::modelWithJSON<LiveChannelModel>(json(text));
}

TEST(LiveChannelModelTest, PlayUrlTable) {
    // The key is the digest of stream id, tm and salt joined by commas. One digest serves both
    // signed rows: the first takes S from stream_id, the third from stream_id_350, where signing
    // with the main id X would not match.
    const std::string key = md5(std::string("S,T,") + kSalt);
    // Each row holds only the fields that vary. The "(null)" row needs a raw-string delimiter of
    // its own, because the )" inside it would close a plain literal early.
    struct Case {
        const char* fields;
        std::string expected;
    } cases[] = {
        {R"("url":"U?a=1","url_350":"V?b=2","stream_id":"S","tm":"T")", "U?a=1&format=1&expect=3&key=" + key},
        // The alternative stream's id goes with its address, though the main id is there.
        {R"("url":"","url_350":"V?b=2","stream_id":"S","stream_id_350":"","tm":"T")", "V?b=2&format=1&expect=3"},
        {R"("url":" ","url_350":"V","stream_id":"X","stream_id_350":"S","tm":"T")", "V&format=1&expect=3&key=" + key},
        {R"("url":"U","url_350":"V","stream_id":"S","tm":"")", "U&format=1&expect=3"},
        {R"x("url":"U","url_350":"V","stream_id":"S","tm":"(null)")x", "U&format=1&expect=3"},
        {R"("url":"U","url_350":"V","tm":"T")", "U&format=1&expect=3"},
        {R"("url":"","url_350":"","stream_id":"S","tm":"T")", ""},
    };
    for (const Case& c : cases) {
        // The constant name, icon and code complete the row, so the model builds and only the
        // address logic is under test.
        auto model = channel(std::string(R"({"name":"n","icon":"i","code":"C",)") + c.fields + "}");
        ASSERT_TRUE(model) << c.fields;
        EXPECT_EQ(model->getPlayUrlWithSalt(kSalt), c.expected) << c.fields;
    }
}

TEST(LiveChannelModelTest, RequiredKeysAndTheListKeepsUnmappedEntries) {
    EXPECT_FALSE(channel(R"({"name":"n","icon":"i","url":"u","code":"c"})")); // no url_350
    // A null url_350 refuses the model just as an absent one does.
    EXPECT_TRUE(channel(R"({"name":"n","icon":"i","url":"u","code":"c","url_350":null,"tm":null})") == nullptr);
    // The middle entry lacks url_350 and becomes a null slot instead of being dropped. ZJTV3
    // therefore keeps index 2, its position in the service's list, and the lookup has to step over
    // the null.
    auto list = NQJSONModel::modelWithJSON<LiveChannelListModel>(json(
        R"({"data":[{"name":"a","icon":"i","url":"u","code":"ZJTV1","url_350":"v"},
                    {"name":"b","icon":"i","url":"u","code":"ZJTV2"},
                    {"name":"c","icon":"i","url":"u","code":"ZJTV3","url_350":"v"}]})"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->data.size(), 3u);
    EXPECT_EQ(list->data[1], nullptr);
    EXPECT_EQ(list->indexOfLiveChannelCode("ZJTV3"), 2);
    EXPECT_EQ(list->indexOfLiveChannelCode("zjtv3"), -1); // exact comparison
    EXPECT_EQ(list->indexOfLiveChannelCode(std::nullopt), -1);
    EXPECT_EQ(LiveChannelListModel().indexOfLiveChannelCode("ZJTV1"), -1);
    EXPECT_FALSE(NQJSONModel::modelWithJSON<LiveChannelListModel>(json(R"({"list":[]})")));
}

// The name goes in unescaped, so it must not contain quotes or backslashes.
std::string item(const std::string& name, const std::string& isplay) {
    return R"({"name":")" + name + R"(","play_time":"08:00","isplay":")" + isplay + R"(","isbooked":"0"})";
}

TEST(LiveBillModelTest, OnAirIndexFlagsAndOptionalParts) {
    // The flags run 0, 0, 2, 1, 0, 01. Index 3 is the first that counts as on air: the "2" before
    // it does not, and the "01" after it comes too late.
    auto bill = NQJSONModel::modelWithJSON<LiveBillModel>(json(
        R"({"data":[)" + item("a", "0") + "," + item("b", "0") + "," + item("c", "2") + "," + item("d", "1") + "," +
        item("e", "0") + "," + item("f", "01") + R"(],"epginfo":{"date":"2014-03-05","week_day":"星期三"}})"));
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->getCurrentPlayingIndex(), 3);
    EXPECT_FALSE(bill->bookinfo);
    ASSERT_TRUE(bill->epginfo && bill->epginfo->date);
    EXPECT_EQ(ns::DateFormatter::format(*bill->epginfo->date, "yyyy-MM-dd"), "2014-03-05");
    EXPECT_EQ(bill->liveItemList[3]->getLiveItemTitle(), "08:00 d");

    // The flag is read as a number equal to one, so a leading zero does not matter, while "2" and
    // words are false.
    for (const char* text : {"1", "01"}) {
        LiveItem flags;
        flags.setIsplayWithNSString(text);
        EXPECT_TRUE(flags.isplay) << text;
    }
    for (const char* text : {"0", "2", "yes", ""}) {
        LiveItem flags;
        flags.setIsplayWithNSString(text);
        EXPECT_FALSE(flags.isplay) << text;
    }

    auto none = NQJSONModel::modelWithJSON<LiveBillModel>(
        json(R"({"data":[)" + item("a", "0") + R"(],"epginfo":{"date":"5 March","week_day":"x"}})"));
    ASSERT_TRUE(none); // a date that does not parse gives no date, the model still builds
    EXPECT_FALSE(none->epginfo->date);
    EXPECT_EQ(none->getCurrentPlayingIndex(), -1);
    EXPECT_FALSE(NQJSONModel::modelWithJSON<LiveBillModel>(json(R"({"data":[]})"))); // no epginfo
}

TEST(LiveChannelInfoTest, ChannelAndProgramAreRequired) {
    // The channel is complete by itself, so the refusal at the end of the test can only come from
    // the absent program.
    const std::string channelJSON = R"({"name":"n","icon":"i","url":"u","code":"c","url_350":"v","tm":"9"})";
    auto info = NQJSONModel::modelWithJSON<LiveChannelInfo>(json(R"({"channel":)" + channelJSON +
                                                                 R"(,"program":{"currentProgram":)" + item("a", "1") +
                                                                 R"(,"date":"2014-03-05","week_day":"w"}})"));
    ASSERT_TRUE(info);
    EXPECT_EQ(*info->channel->tm, "9");
    EXPECT_TRUE(info->program->currentProgram->isplay);
    EXPECT_FALSE(NQJSONModel::modelWithJSON<LiveChannelInfo>(json(R"({"channel":)" + channelJSON + "}")));
}

TEST(LiveModelTest, DayTabTitles) {
    const auto march5 = ns::DateFormatter::parse("2014-03-05 10:00", "yyyy-MM-dd HH:mm");
    ASSERT_TRUE(march5);
    // 5 March 2014 is a Wednesday, so two days on is Friday the 7th and three days back is Sunday
    // the 2nd. The weekday is that of the shifted date.
    EXPECT_EQ(LiveModel::formatDateTitleAfterDays(march5, 2), "03月07日(周五)");
    EXPECT_EQ(LiveModel::formatDateTitleAfterDays(march5, -3), "03月02日(周日)");
    EXPECT_EQ(LiveModel::formatDateTitleAfterDays(march5, 0), "03月05日(周三)");

    LiveCurrentEpgItem epg;
    epg.channelName = "综合频道";
    epg.programName = "晚间新闻";
    EXPECT_EQ(epg.getItemTitle(), "综合频道:晚间新闻");
}

} // namespace
