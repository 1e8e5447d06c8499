// The user and membership records built from the account service's "bean", and the settings store's readings of
// the same stored dictionary.

#include "Player/code/Account/UserInfo.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/TimeZone.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

// Text that does not parse is reported with the text itself and gives an empty value, so the test
// goes on and may fail again further down. Bare JSON strings are passed as well as objects.
ns::Value json(const std::string& text) {
    auto value = ns::JSONSerialization::parse(text, true);
    EXPECT_TRUE(value) << text;
    return value.value_or(ns::Value());
}

// The required keys with one more pair (a JSON fragment such as "isvip": "1").
ns::Value user(const std::string& more = "") {
    // The comma is added only with a further pair, since JSON allows none before the closing
    // brace. With "isvip": "1" the text ends in "email": "e", "isvip": "1"}.
    return json(R"({"uid": "7", "nickname": "n", "username": "u", "picture": "p", "email": "e")" +
                (more.empty() ? std::string() : ", " + more) + "}");
}

TEST(UserInfo, RequiredKeysDecideWhetherThereIsARecord) {
    ns::testing::TempSandbox sandbox;
    EXPECT_TRUE(UserInfo::fromDictionary(user()));
    for (const char* key : {"uid", "nickname", "username", "picture", "email"}) {
        // Built anew for each key, so that exactly one required key is missing in each pass.
        ns::Value bean = user(R"("isvip": "1", "vipinfo": {"vipType": "2"})");
        bean.remove(key);
        EXPECT_FALSE(UserInfo::fromDictionary(bean)) << key;
        // The settings store still reads the dictionary by key.
        SettingManager::setUserCenterUserInfo(bean);
        // The login reading hangs on uid alone among these keys: it is false in the first pass and
        // true in the other four, though none of the five beans makes a record.
        EXPECT_EQ(SettingManager::isUserLogin(), std::string(key) != "uid") << key;
        EXPECT_TRUE(SettingManager::isSeniorVipUser()) << key;
    }
    EXPECT_FALSE(UserInfo::fromDictionary(ns::Value("uid")));
    EXPECT_FALSE(UserInfo::fromDictionary(user(R"("city": ["x"])"))); // a value of a type no text takes
}

TEST(UserInfo, Readings) {
    // Required means present, not filled: the empty nickname and picture still give a record.
    // Numbers are taken as their text, 42 as "42".
    auto numeric = UserInfo::fromDictionary(json(R"({"uid": 42, "nickname": "", "username": "u", "picture": "",
                                                     "email": "e", "point": 3})"));
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->uid(), "42");
    EXPECT_EQ(numeric->point(), "3");
    EXPECT_EQ(numeric->picture(), std::nullopt); // an empty list keeps nothing
    EXPECT_EQ(numeric->name(), std::nullopt);

    // The text is split at the commas and the first piece is the picture. A leading comma makes
    // that piece an empty string, which differs from the missing value that a wholly empty text
    // gives.
    const std::pair<const char*, const char*> pictures[] = {
        {R"("http://a/1.png,http://a/2.png")", "http://a/1.png"},
        {R"("http://a/1.png")", "http://a/1.png"},
        {R"(",http://a/2.png")", ""},
    };
    for (const auto& [value, first] : pictures) {
        ns::Value bean = user();
        bean.set("picture", json(value));
        auto info = UserInfo::fromDictionary(bean);
        ASSERT_TRUE(info) << value;
        EXPECT_EQ(info->picture(), first) << value;
    }

    // The two readings part on purpose in this table: the record accepts only 1, as text or
    // number, while the settings store also takes "2" and "true" as a member.
    struct Vip {
        const char* pair;
        bool isvip;
        bool settingsVip; // the settings store takes the text's boolean value
    };
    const Vip vips[] = {
        {R"("isvip": "1")", true, true},     {R"("isvip": 1)", true, true},     {R"("isvip": "2")", false, true},
        {R"("isvip": "true")", false, true}, {R"("isvip": "0")", false, false}, {"", false, false},
    };
    ns::testing::TempSandbox sandbox;
    for (const Vip& v : vips) {
        auto info = UserInfo::fromDictionary(user(v.pair));
        ASSERT_TRUE(info) << v.pair;
        EXPECT_EQ(info->isvip(), v.isvip) << v.pair;
        SettingManager::setUserCenterUserInfo(user(v.pair));
        EXPECT_EQ(SettingManager::isVipUser(), v.settingsVip) << v.pair;
    }
}

TEST(UserInfo, MembershipRecord) {
    EXPECT_FALSE(UserInfo::fromDictionary(user(R"("vipinfo": [])"))->vipinfo());
    // Of a list only the first entry decides: type 2 comes before type 1 here, and the result is
    // senior. A single dictionary in place of the list, as below, is read the same way.
    auto senior = UserInfo::fromDictionary(user(R"("vipinfo": [{"vipType": "2"}, {"vipType": "1"}])"));
    ASSERT_TRUE(senior->vipinfo());
    EXPECT_TRUE(senior->vipinfo()->isSeniorVip());
    auto single = UserInfo::fromDictionary(user(R"("vipinfo": {"vipType": 1, "lastdays": -86400})"));
    ASSERT_TRUE(single->vipinfo());
    EXPECT_FALSE(single->vipinfo()->isSeniorVip());
    EXPECT_EQ(single->vipinfo()->lastdays(), "-86400");
    EXPECT_FALSE(UserInfo::fromDictionary(user(R"("vipinfo": [{"vipType": ["2"]}])"))); // a broken entry

    // 2026-03-01 00:30 in Shanghai is still 2026-02-28 in UTC.
    const std::string instant = "1772296200000";
    // The text counts milliseconds: 1772296200 seconds are 16:30 UTC on 28 February, and the eight
    // hours of Shanghai carry it past midnight.
    const std::pair<const char*, const char*> days[] = {{"Asia/Shanghai", "2026-03-01"}, {"UTC", "2026-02-28"}};
    for (const auto& [zone, day] : days) {
        ns::TimeZone::ScopedDefault scope(*ns::TimeZone::named(zone));
        EXPECT_EQ(VipUserInfo::dateWithTime(instant), day) << zone;
    }
    // Zero, a negative time, text that is no number and a missing value all give an empty day, not
    // one around 1970.
    for (const OptionalText& nothing : {OptionalText("0"), OptionalText("-5000"), OptionalText("x"), OptionalText()}) {
        EXPECT_EQ(VipUserInfo::dateWithTime(nothing), "");
    }
    auto ends =
        UserInfo::fromDictionary(user(R"("vipinfo": [{"canceltime": "1772296200000", "seniorcanceltime": 0}])"));
    // Set after the record was built, so on a machine running in UTC the expected day comes out
    // only if the getters convert when they are called.
    ns::TimeZone::ScopedDefault scope(*ns::TimeZone::named("Asia/Shanghai"));
    EXPECT_EQ(ends->vipinfo()->canceltime(), "2026-03-01");
    EXPECT_EQ(ends->vipinfo()->seniorcanceltime(), "");
}

} // namespace
