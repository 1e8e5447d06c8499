/*
 * Checks how the jump-target models are built from JSON and what their getters then return. Each
 * case goes through NQJSONModel::modelWithJSON, which gives null for a model that cannot be built,
 * so the pointer is asserted before it is read. A list and its targets treat bad input
 * differently: a target that lacks a required field is null inside a list that still builds, while
 * the same object built on its own gives no model.
 */
#include "service/AtListModel.h"
#include "tests/service/JSONFixtures.h"

#include <gtest/gtest.h>

namespace {

using servicetest::fixture;
using servicetest::parse;

TEST(AtListModel, FixtureMapsEveryTarget) {
    auto list = NQJSONModel::modelWithJSON<AtListModel>(fixture("at_list.json"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->atWeb() && list->atSubject() && list->atWebInner() && list->atLiving() && list->atTvLiving());
    EXPECT_EQ(list->atWeb()->url(), "http://www.qiro.test/topic/2013/autumn.html");
    EXPECT_EQ(list->atSubject()->specialId(), "7731");
    EXPECT_EQ(list->atWebInner()->url(), "http://m.qiro.test/activity/inner.html");
    EXPECT_EQ(list->atLiving()->url_low(), "http://live.qiro.test/s1/low.m3u8");
    EXPECT_EQ(list->atLiving()->url_high(), "http://live.qiro.test/s1/high.m3u8");
    EXPECT_EQ(list->atLiving()->tm(), "1381824000");
    EXPECT_EQ(list->atLiving()->streamCode(), "s1");
    EXPECT_EQ(list->atTvLiving()->url_low(), "http://live.qiro.test/tv/hn/low.m3u8");
    EXPECT_EQ(list->atTvLiving()->url_high(), "http://live.qiro.test/tv/hn/high.m3u8");
    EXPECT_EQ(list->atTvLiving()->tv_code(), "hunan");
}

// A target that does not build stays nil; the list and its other targets still build.
TEST(AtListModel, BrokenTargetsStayNil) {
    // The key selects the target: at_3 is the web page, at_4 the subject, at_5 the inner web page,
    // at_6 the live stream and at_8 the TV live stream. In the third row at_6 lacks tm, so only
    // at_3 survives; at_1 and at_7 in the last row fill none of the five.
    struct Case {
        const char* json;
        bool web, subject, webInner, living, tvLiving;
    } cases[] = {
        {R"({})", false, false, false, false, false},
        {R"({"at_6":{"url_low":"l","url_high":"h","tm":"1","streamCode":"c"}})", false, false, false, true, false},
        {R"({"at_6":{"url_low":"l","url_high":"h","streamCode":"c"},"at_3":{"url":"u"}})", true, false, false, false,
         false},
        {R"({"at_6":{"url_low":"l","url_high":"h","tm":null,"streamCode":"c"},"at_4":{"specialId":12}})", false, true,
         false, false, false},
        {R"({"at_3":{"url":["u"]},"at_5":{"url":"u"},"at_8":{"url_low":"l","url_high":"h"}})", false, false, true,
         false, false},
        {R"({"at_3":"http://x","at_4":[],"at_5":null,"at_8":{"url_low":"l","url_high":"h","tv_code":"t"}})", false,
         false, false, false, true},
        {R"({"at_1":{"url":"u"},"at_7":{"url":"u"}})", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        auto list = NQJSONModel::modelWithJSON<AtListModel>(parse(c.json));
        ASSERT_TRUE(list) << c.json;
        EXPECT_EQ(list->atWeb() != nullptr, c.web) << c.json;
        EXPECT_EQ(list->atSubject() != nullptr, c.subject) << c.json;
        EXPECT_EQ(list->atWebInner() != nullptr, c.webInner) << c.json;
        EXPECT_EQ(list->atLiving() != nullptr, c.living) << c.json;
        EXPECT_EQ(list->atTvLiving() != nullptr, c.tvLiving) << c.json;
    }
    // The tolerance for bad targets ends at the root: an array or a bare string is not an object,
    // so no list is built.
    EXPECT_FALSE(NQJSONModel::modelWithJSON<AtListModel>(parse(R"(["at_3"])")));
    EXPECT_FALSE(NQJSONModel::modelWithJSON<AtListModel>(parse(R"("at_3")")));
}

TEST(AtTargets, EveryKeyRequiredAndNumbersReadAsText) {
    EXPECT_FALSE(NQJSONModel::modelWithJSON<AtWebModel>(parse(R"({})")));
    EXPECT_FALSE(NQJSONModel::modelWithJSON<AtSubjectModel>(parse(R"({"specialId":null})")));
    EXPECT_FALSE(NQJSONModel::modelWithJSON<AtWebInnerModel>(parse(R"({"url":{}})")));
    EXPECT_FALSE(NQJSONModel::modelWithJSON<AtTvLivingModel>(parse(R"({"url_low":"l","tv_code":"t"})")));
    // The id has 14 digits, more than a 32-bit integer holds, and must keep all of them when a
    // JSON number is read into a text property.
    auto subject = NQJSONModel::modelWithJSON<AtSubjectModel>(parse(R"({"specialId":98765432101234})"));
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->specialId(), "98765432101234");
    // Empty text satisfies a required key, the unknown key extra is ignored, and 1e300 takes its
    // floating-point text, 1e+300.
    auto living = NQJSONModel::modelWithJSON<AtLivingModel>(
        parse(R"({"url_low":"","url_high":"","tm":1e300,"streamCode":"c","extra":[1]})"));
    ASSERT_TRUE(living);
    EXPECT_EQ(living->url_high(), "");
    EXPECT_EQ(living->tm(), "1e+300");
}

} // namespace
