/*
 * Checks under which key each setting is stored, what it reads as when absent, and when it reaches
 * the defaults file. The fixture gives each test a sandboxed store and a Bundle of its own, whose
 * version becomes part of some keys. The table from rows() drives the round trip and the version
 * change, while the other tests cover the generic accessors and the getters with rules of their
 * own. Getters read the shared store, whereas onDisk and fromDisk open a second store on the same
 * path and so see only what has been flushed.
 */
#include "Utility/SettingManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using SM = SettingManager;

class SettingManagerTest : public ::testing::Test {
protected:
    // What the defaults file holds now, read by a store of its own.
    bool onDisk(const std::string& key) const { return ns::UserDefaults(sandbox.defaults()->path()).hasKey(key); }
    // A missing key gives a default-built ns::Value, so a comparison with the expected value fails
    // instead of throwing on an empty optional.
    ns::Value fromDisk(const std::string& key) const {
        return ns::UserDefaults(sandbox.defaults()->path()).objectForKey(key).value_or(ns::Value());
    }

    ns::testing::TempSandbox sandbox;
    // The tests call setVersion on the shared bundle, and this override makes that an object of
    // the test's own. It is declared after the sandbox and therefore goes first.
    ns::ScopedOverride<ns::Bundle> bundle{std::make_shared<ns::Bundle>()};
};

// One typed setting: how to write a value other than the absent reading, and how the getter reads both. Keys are
// the literal texts the defaults file holds, so a misspelt key constant fails here.
struct Row {
    std::string key;
    // True when the file holds the key with the bundle version appended, such as "firstLogin100"
    // for version "100".
    bool perVersion;
    std::function<bool()> readsAbsent;
    // Stores a fixed value, so a second call leaves the same result.
    std::function<void()> write;
    std::function<bool()> readsWritten;
};

// Builds the table anew at each call. The lambdas capture by value, because they are run after the
// local helpers, dict and list are gone.
std::vector<Row> rows() {
    // Writes the opposite of the absent reading, so that a lost write can't pass for a stored one.
    // For "canShake" the absent reading is true, so write stores false and readsWritten expects
    // false.
    auto flag = [](const char* key, bool absent, bool perVersion, void (*set)(bool), bool (*get)()) {
        return Row{key, perVersion, [=] { return get() == absent; }, [=] { set(!absent); },
                   [=] { return get() == !absent; }};
    };
    // The value must differ from the absent reading and be one the getter hands back unchanged.
    // For "kPlayMode", 2 would prove nothing and 0 would read as 2, so the row writes 3.
    auto number = [](const char* key, int absent, int value, void (*set)(int), int (*get)()) {
        return Row{key, false, [=] { return get() == absent; }, [=] { set(value); }, [=] { return get() == value; }};
    };
    // The text mixes a Chinese character with an emoji, which takes four bytes in UTF-8, so that
    // the file format must keep both.
    auto text = [](const char* key, void (*set)(const std::string&), std::string (*get)()) {
        return Row{key, false, [=] { return get().empty(); }, [=] { set("值 😀"); }, [=] { return get() == "值 😀"; }};
    };
    // Text, a number and a nested dictionary, so that equality covers the inner values and not
    // just the outer container.
    const ns::Value dict = ns::Value::dictionaryOf({{"logo", "a.png"}, {"n", 2}});
    const ns::Value list = ns::Value::arrayOf({"推荐", ns::Value::dictionaryOf({{"id", 7}})});
    // A few rows need more than the helpers. "kShowRecommendAppPage" holds the reverse of what its
    // setter takes, so hiding set to false stores true, and the row reads the raw key because the
    // typed getter also depends on the audit setting. The bitrate names have the code type
    // appended to the key, so type 3 for playing gives "KPlayModeLowName_3" and type 1 for
    // downloading gives "kDownloadModeName_1".
    return {
        flag("defaultAuditSetting", false, true, SM::setAudit, SM::isAudit),
        Row{"kShowRecommendAppPage", false, [] { return !SM::getBoolValueFromUserDefaults("kShowRecommendAppPage"); },
            [] { SM::setHideRecommendAppPage(false); },
            [] { return SM::getBoolValueFromUserDefaults("kShowRecommendAppPage"); }},
        flag("kHideHomeRecommendApp", false, false, SM::setHideHomeRecommendApp, SM::isHideHomeRecommendApp),
        flag("kJpushOn", false, false, SM::setJpushOn, SM::getStatusOfJpush),
        number("kVideoTrialPlayTime", 360, 90, SM::setVideoTrialPlayTime, SM::getVideoTrialPlayTime),
        Row{"kLogoInfo", false, [] { return SM::getLogoInfo().isAbsent(); }, [=] { SM::setLogoInfo(dict); },
            [=] { return SM::getLogoInfo() == dict; }},
        flag("kMegaTVPromoteEnabled", false, false, SM::setMegaTVPromoteEnabled, SM::isMegaTVPromoteEnabled),
        Row{"kUserCountry", false, [] { return SM::getUserCountry().empty(); }, [] { SM::setUserCountry("CN"); },
            [] { return SM::getUserCountry() == "CN"; }},
        number("kPlayMode", 2, 3, SM::setDefaultBitrateOfPlay, SM::getDefaultBitrateOfPlay),
        number("kDowndloadMode", 2, 1, SM::setDefaultBitrateOfDownload, SM::getDefaultBitrateOfDownload),
        Row{"KPlayModeLowName_3", false, [] { return SM::getBitrateNameForPlay(3).empty(); },
            [] { SM::setBitrateNameOfPlayCodeType("超清", 3); }, [] { return SM::getBitrateNameForPlay(3) == "超清"; }},
        Row{"kDownloadModeName_1", false, [] { return SM::getBitrateNameForDownload(1).empty(); },
            [] { SM::setBitrateNameOfDownloadCodeType("流畅", 1); },
            [] { return SM::getBitrateNameForDownload(1) == "流畅"; }},
        flag("operatorNet", true, true, SM::setOperatorNetIsAllowed, SM::operatorNetIsAllowed),
        flag("KSetOperatorMovieJumpHeadTipIsAllowed", true, false, SM::setOperatorMovieJumpHeadTipIsAllowed,
             SM::operatorMovieJumpHeadTipIsAllowed),
        flag("KAllowDownloadFor3GIsAllowed", true, false, SM::setAllowDownloadFor3G, SM::isAllowedDownloadFor3G),
        flag("kPushOpen", false, false, SM::setStatusOfPush, SM::getStatusOfPush),
        number("downloadNumber", 3, 1, SM::setDownloadNum, SM::getDownloadNum),
        number("kMoviePlayingMPMovieScalingMode", 1, 2, SM::setMoviePlayingMPMovieScalingMode,
               SM::getMoviePlayingMPMovieScalingMode),
        number("kLiveMoviePlayingMPMovieScalingMode", 2, 0, SM::setLiveMoviePlayingMPMovieScalingMode,
               SM::getLiveMoviePlayingMPMovieScalingMode),
        flag("playTip", false, false, SM::setShowNetworkTipForPlay, SM::isShowNetworkTipForPlay),
        flag("downloadTip", false, false, SM::setShowNetworkTipForDownload, SM::isShowNetworkTipForDownload),
        flag("canShake", true, false, SM::setIsCanShake, SM::isCanShake),
        flag("firstLogin", true, true, SM::setFirstLogin, SM::isFirstLogin),
        flag("kHasShowHomeGuide", false, true, SM::setHasShowHomeGuide, SM::hasShowHomeGuide),
        flag("kHasShowHalfPlayerGuide", false, true, SM::setHasShowHalfPlayerGuide, SM::hasShowHalfPlayerGuide),
        flag("isNeedDeleteBootingImage", false, true, SM::setNeedDeleteBootingImage, SM::isNeedDeleteBootingImage),
        flag("kFirstPlayKey", true, false, SM::setFirstPlay, SM::isFirstPlay),
        flag("kFirstSwitchToFullScreenPlayer", true, false, SM::setFirstSwitchToFullScreenPlayer,
             SM::isFirstSwitchToFullScreenPlayer),
        number("bootingIndex", -1, 4, SM::setBootingIndex, SM::getBootingIndex),
        number("kNormalBootingImageIndex", 0, 2, SM::setNormalBootingImageIndex, SM::getNormalBootingImageIndex),
        number("kAdBootingImageIndex", 0, 5, SM::setAdBootingImageIndex, SM::getAdBootingImageIndex),
        Row{"kVipExpirePromptDate", false, [] { return SM::getVipExpirePromptDate().empty(); },
            [] { SM::setVipExpirePromptDate("2014-05-01"); },
            [] { return SM::getVipExpirePromptDate() == "2014-05-01"; }},
        flag("kIsNeedShowVipExpireRedPoint", false, false, SM::setIsNeedShowVipExpireRedPoint,
             SM::getIsNeedShowVipExpireRedPoint),
        flag("kIsAlreadyFavorite", false, false, SM::setAlreadyFavorite, SM::getIsAlreadyFavorite),
        flag("kIsAlreadyEnterMyHome", false, false, SM::setAlreadyEnterMyHome, SM::getIsAlreadyEnterMyHome),
        flag("kChannelListHide", false, false, SM::setChannelListHide, SM::isChannelListHide),
        flag("kForceChannelListHide", false, false, SM::setForceHideChannelList, SM::isForceHideChannelList),
        Row{"kUserChannelListInfo", false, [] { return SM::getUserChannelList().isAbsent(); },
            [=] { SM::saveUserChanelList(list); }, [=] { return SM::getUserChannelList() == list; }},
        Row{"kVirtualLoginTime", false, [] { return SM::getVirtualLoginTime() == 0; },
            [] { SM::setVirtualLoginTime(1400000000.5); }, [] { return SM::getVirtualLoginTime() == 1400000000.5; }},
        text("kVirtualLoginUUID", SM::setVirtualLoginUUID, SM::getVirtualLoginUUID),
        text("kLastLogoutFileName", SM::setLastLogoutFileName, SM::getLastLogoutFileName),
        text("kBackgroundDownloadFileDirectory", SM::setBackgroundDownloadFileDirectory,
             SM::backgroundDownloadFileDirectory),
        Row{"kVIDsWithBackgroundIdentifiers", false, [] { return SM::vIDsWithBackgroundIdentifiers().isAbsent(); },
            [=] { SM::setVIDsWithBackgroundIdentifiers(dict); },
            [=] { return SM::vIDsWithBackgroundIdentifiers() == dict; }},
    };
}

TEST_F(SettingManagerTest, EveryKeyRoundTripsThroughTheDefaultsFile) {
    const std::string version = ns::Bundle::shared()->version();
    for (const Row& row : rows()) {
        const std::string stored = row.perVersion ? row.key + version : row.key;
        SCOPED_TRACE(stored);
        // Asked before this row writes anything, so it also fails when an earlier row's setter has
        // written to this row's key.
        EXPECT_TRUE(row.readsAbsent());
        row.write();
        EXPECT_TRUE(row.readsWritten());
        EXPECT_TRUE(onDisk(stored)); // written at once
        if (row.perVersion) {
            // The bare key must stay unused, or the value would not be tied to one version.
            EXPECT_FALSE(onDisk(row.key));
        }
    }
    // A store that reads the file afresh sees every value.
    ASSERT_TRUE(ns::UserDefaults::exchangeShared(std::make_shared<ns::UserDefaults>(sandbox.defaults()->path())));
    // The getters now go through a store that never saw the writes, so a right answer can only
    // have come from the file.
    for (const Row& row : rows()) {
        EXPECT_TRUE(row.readsWritten()) << row.key;
    }
    // The shared store belongs to the whole process, so the sandbox's own one is put back before
    // the fixture is destroyed.
    ns::UserDefaults::exchangeShared(sandbox.defaults());
}

TEST_F(SettingManagerTest, KeysOfTheGenericAccessorsRoundTrip) {
    // Booleans, integers, doubles and text all go through the one function, although its name
    // speaks of strings. The expected value is compared with what the file holds, not with the
    // store in memory.
    const std::pair<const char*, ns::Value> cases[] = {
        {"kApiTestStatusKey", true},
        {"advertiseConfiged", true},
        {"kAdVertisePinConfiged", true},
        {"shakeConfiged", true},
        {"luaConfiged", true},
        {"kHideRecommandInfo", false},
        {"kHomeHideRecommandInfo", 0},
        {"kChannelHideRecommandInfo", 1},
        {"kLiveHideRecommandInfo", 1},
        {"kDownloadHideRecommandInfo", 1},
        {"kMyQiroHideRecommandInfo", 1},
        {"KRecommandUpdateNum", "12"},
        {"KRecommandUpdateIsNew", true},
        {"currentBgTime", 1400000123.75},
        {"bgNeedFresh", 1},
        {"currentTime", 1400000456.5},
        {"kIsSharePlatformLoginViewShow", true},
        {"pushLiveOrder", "1"},
        {"AblumSharePlayUrl", "http://m.example.test/a?id=中"},
        {"MovieSharePlayUrl", "http://m.example.test/v?id=1"},
        {"QIROUUID", "0F0E0D0C-0000-4000-8000-0123456789AB"},
        {"kThirdPartyLogin", true},
        {"kIsLogin", 1},
        {"kPcodeFromDatFile", "010110000"},
        {"appCommentArgBeginTime", 1400000000.0},
        {"appCommentArgLoginCount", 2.5},
    };
    for (const auto& [key, value] : cases) {
        // Fails too when an earlier entry of the table has written to this key.
        EXPECT_TRUE(SM::getStringValueFromUserDefaults(key).isAbsent()) << key;
        SM::saveStringValueToUserDefaultsForKey(value, key);
        EXPECT_EQ(fromDisk(key), value) << key;
    }
    EXPECT_EQ(SM::getValueFromUserDefaults("currentBgTime"), 1400000123); // read back as an integer
    // The typed getters read what the loop has stored. In spite of "Hide" in the keys, a stored 1
    // makes isShowRecommand true: type 1 finds 1 under "kChannelHideRecommandInfo", and type 0
    // finds 0 under "kHomeHideRecommandInfo".
    EXPECT_TRUE(SM::isTestApi());
    EXPECT_TRUE(SM::isFeatureConfiged("shakeConfiged"));
    EXPECT_TRUE(SM::isShowRecommand(1));
    EXPECT_FALSE(SM::isShowRecommand(0));
    EXPECT_EQ(SM::pcodeFromDatFile(), "010110000");
}

TEST_F(SettingManagerTest, PerVersionKeysResetWithANewBundleVersion) {
    // Set before the first write, so that the per-version rows are stored with "100" at the end.
    ns::Bundle::shared()->setVersion("100");
    for (const Row& row : rows()) {
        row.write();
    }
    EXPECT_TRUE(onDisk("firstLogin100"));
    ns::Bundle::shared()->setVersion("101");
    for (const Row& row : rows()) {
        // Under "101" a per-version row looks for a key such as "firstLogin101", which nobody
        // wrote, and must read as absent. The other rows must still give the value written under
        // "100".
        EXPECT_EQ(row.perVersion ? row.readsAbsent() : row.readsWritten(), true) << row.key;
    }
    EXPECT_TRUE(SM::isFirstLogin());
    EXPECT_FALSE(SM::isAudit());
    EXPECT_TRUE(SM::operatorNetIsAllowed());
    ns::Bundle::shared()->setVersion("100"); // the old version's values are still there
    // The table wrote the opposite of each absent reading, so the old version holds false for the
    // first login and true for the audit.
    EXPECT_FALSE(SM::isFirstLogin());
    EXPECT_TRUE(SM::isAudit());
}

TEST_F(SettingManagerTest, NonFlushingSettersReachTheDiskAtTheNextFlush) {
    SM::setDeviceToken("token-1");
    SM::setTransferCookiesByIdentifier("cookie=1", "transfer-7");
    // The getters see the new values at once, because they read the store in memory. The file
    // lacks both until a flush, so a process killed in between would lose them.
    EXPECT_EQ(SM::deviceToken(), "token-1");
    EXPECT_EQ(SM::transferCookiesByIdentifier("transfer-7"), "cookie=1");
    EXPECT_FALSE(onDisk("DeviceToken"));
    EXPECT_FALSE(onDisk("transfer-7"));
    ASSERT_TRUE(sandbox.defaults()->flush());
    EXPECT_EQ(fromDisk("DeviceToken"), ns::Value("token-1"));
    EXPECT_EQ(fromDisk("transfer-7"), ns::Value("cookie=1"));
}

TEST_F(SettingManagerTest, NonFlushingSetterWaitsForThePeriodicFlush) {
    // In place before the token is set, so that the wait for the flush runs on this clock from its
    // start.
    ns::ManualClockScope clock;
    SM::setDeviceToken("token-2");
    // Both sides of the limit are checked: nothing is written one second before the interval is
    // over, and the token is there when it is exactly over.
    clock.advance(ns::UserDefaults::kFlushInterval - 1);
    EXPECT_FALSE(onDisk("DeviceToken"));
    clock.advance(1);
    EXPECT_EQ(fromDisk("DeviceToken"), ns::Value("token-2"));
}

TEST_F(SettingManagerTest, GenericAccessors) {
    SM::saveStringValueToUserDefaultsForKey(7, "n");
    EXPECT_EQ(SM::getStringValueFromUserDefaults("n"), ns::Value(7)); // a number stays a number
    SM::saveStringValueToUserDefaultsForKey("old", "s");
    // Saving an absent value keeps "old", so this function can't be used to clear a key.
    SM::saveStringValueToUserDefaultsForKey(ns::Value(), "s");
    EXPECT_EQ(SM::getStringValueFromUserDefaults("s"), ns::Value("old"));
    // A key that was never written reads as absent, 0, false or 0.0, depending on the accessor.
    // Callers that must tell 0 from missing need the ns::Value form.
    EXPECT_TRUE(SM::getStringValueFromUserDefaults("never").isAbsent());
    EXPECT_EQ(SM::getValueFromUserDefaults("never"), 0);
    EXPECT_EQ(SM::getValueFromUserDefaults("n"), 7);
    SM::saveIntValueToUserDefaultsForKey(-3, "i");
    EXPECT_EQ(SM::getValueFromUserDefaults("i"), -3);
    SM::saveBoolValueToUserDefaultsForKey(true, "b");
    EXPECT_TRUE(SM::getBoolValueFromUserDefaults("b"));
    EXPECT_FALSE(SM::getBoolValueFromUserDefaults("never"));
    // 1.5 and 2.25 have exact binary forms, so the float survives widening to double and can be
    // compared for equality.
    SM::saveFloatValueToUserDefaultsForKey(1.5f, "f");
    SM::saveDoubleValueToUserDefaultsForKey(2.25, "d");
    EXPECT_EQ(SM::getDoubleValueFromUserDefaults("f"), 1.5);
    EXPECT_EQ(SM::getDoubleValueFromUserDefaults("d"), 2.25);
    EXPECT_EQ(SM::getDoubleValueFromUserDefaults("never"), 0);
    // Unlike the string function above, this one does write the key when given an absent value,
    // yet the getter still reports it as absent.
    SM::saveDictionaryToUserDefaultsForKey(ns::Value(), "nil");
    EXPECT_TRUE(onDisk("nil"));
    EXPECT_TRUE(SM::getDictionaryFromUserDefaults("nil").isAbsent());
    // Nothing in this test flushes, so each of the typed savers must have written to the file by
    // itself.
    for (const char* key : {"n", "s", "i", "b", "f", "d"}) {
        EXPECT_TRUE(onDisk(key)) << key;
    }

    // An empty feature name is simply not configured, and so is one whose key is missing.
    EXPECT_FALSE(SM::isFeatureConfiged(""));
    EXPECT_FALSE(SM::isFeatureConfiged("shakeConfiged"));
    SM::saveBoolValueToUserDefaultsForKey(true, "shakeConfiged");
    EXPECT_TRUE(SM::isFeatureConfiged("shakeConfiged"));

    // A blank identifier is refused both ways: reading gives empty text, and writing leaves no key
    // made of a space. Blank cookies under a good identifier read back as empty text.
    EXPECT_EQ(SM::transferCookiesByIdentifier(" "), "");
    SM::setTransferCookiesByIdentifier("x", " ");
    EXPECT_FALSE(sandbox.defaults()->hasKey(" "));
    SM::setTransferCookiesByIdentifier(" ", "blank");
    EXPECT_EQ(SM::transferCookiesByIdentifier("blank"), "");
}

TEST_F(SettingManagerTest, LaunchConfigurationReadings) {
    const char* switches[] = {"kApiTestStatusKey", "advertiseConfiged", "kAdVertisePinConfiged", "luaConfiged",
                              "kHideRecommandInfo"};
    // Paired with the switches by position, so both arrays must keep the same order and the same
    // length as the loop count.
    bool (*readers[])() = {SM::isTestApi, SM::isAdvertiseConfiged, SM::isAdvertisePinConfiged, SM::isLuaConfiged,
                           SM::isCloseRecommand};
    for (int i = 0; i < 5; ++i) {
        // The earlier switches are already on at this point, so a reader that looks at one of
        // their keys fails here.
        EXPECT_FALSE(readers[i]()) << switches[i];
        SM::saveBoolValueToUserDefaultsForKey(true, switches[i]);
        EXPECT_TRUE(readers[i]()) << switches[i];
    }

    // The position is the type passed to isShowRecommand, from 0 for the home key to 4 for the
    // last one.
    const char* recommend[] = {"kHomeHideRecommandInfo", "kChannelHideRecommandInfo", "kLiveHideRecommandInfo",
                               "kDownloadHideRecommandInfo", "kMyQiroHideRecommandInfo"};
    for (int type = 0; type < 5; ++type) {
        EXPECT_FALSE(SM::isShowRecommand(type));
        SM::saveIntValueToUserDefaultsForKey(1, recommend[type]);
        EXPECT_TRUE(SM::isShowRecommand(type)) << type;
    }
    // All five keys hold 1 by now, so false can only come from the type being outside 0 to 4.
    EXPECT_FALSE(SM::isShowRecommand(5));
    EXPECT_FALSE(SM::isShowRecommand(-1));

    // A stored 0 counts as no choice: the text "0" stays in the store, but both getters answer
    // with their default of 2.
    SM::setDefaultBitrateOfPlay(0);
    SM::setDefaultBitrateOfDownload(0);
    EXPECT_EQ(SM::getStringValueFromUserDefaults("kPlayMode"), ns::Value("0")); // kept as text
    EXPECT_EQ(SM::getDefaultBitrateOfPlay(), 2);
    EXPECT_EQ(SM::getDefaultBitrateOfDownload(), 2);
    // Zero and negative times are likewise read as the default of 360.
    for (int seconds : {0, -5}) {
        SM::setVideoTrialPlayTime(seconds);
        EXPECT_EQ(SM::getVideoTrialPlayTime(), 360);
    }

    SM::setUserCountry("CN");
    // Here an absent value does replace the old one: "CN" becomes empty text, where the generic
    // string function would have kept it. A blank is stored as empty text too.
    SM::setUserCountry(ns::Value());
    EXPECT_EQ(SM::getStringValueFromUserDefaults("kUserCountry"), ns::Value(""));
    SM::setUserCountry(" ");
    EXPECT_EQ(SM::getStringValueFromUserDefaults("kUserCountry"), ns::Value(""));
    SM::setVipExpirePromptDate(ns::Value());
    EXPECT_EQ(SM::getStringValueFromUserDefaults("kVipExpirePromptDate"), ns::Value(""));
}

// The page shows only when both conditions hold. Switching hiding off is not enough, adding the
// audit makes it visible, and switching hiding on again overrules the audit.
TEST_F(SettingManagerTest, RecommendedAppsPageStaysHiddenUntilAudited) {
    EXPECT_TRUE(SM::isHideRecommendAppPage());
    SM::setHideRecommendAppPage(false);
    EXPECT_TRUE(SM::isHideRecommendAppPage()); // not audited
    SM::setAudit(true);
    EXPECT_FALSE(SM::isHideRecommendAppPage());
    SM::setHideRecommendAppPage(true);
    EXPECT_TRUE(SM::isHideRecommendAppPage());
    // perVersionKey gives the key as it is really stored, so the test can put in a number that
    // setAudit would not write.
    SM::saveIntValueToUserDefaultsForKey(2, SM::perVersionKey("defaultAuditSetting"));
    EXPECT_FALSE(SM::isAudit()); // only 1 counts
}

TEST_F(SettingManagerTest, FirstLoginAndPushMarkers) {
    SM::setFirstLogin(false);
    EXPECT_FALSE(SM::isFirstLogin());
    SM::setFirstLogin(true);
    // The stored number is the reverse of the answer: 0 means that this is still the first login,
    // as a missing key does.
    EXPECT_EQ(SM::getValueFromUserDefaults(SM::perVersionKey("firstLogin")), 0);
    EXPECT_TRUE(SM::isFirstLogin());

    // Tells whether a choice was ever stored, not what it was: after false is set it turns true,
    // while the status itself stays false.
    EXPECT_FALSE(SM::isPushSetted());
    SM::setStatusOfPush(false);
    EXPECT_TRUE(SM::isPushSetted());
    EXPECT_FALSE(SM::getStatusOfPush());

    // Looked at before the getter runs, because the getter itself creates the key.
    EXPECT_FALSE(onDisk("pushMovie"));
    EXPECT_TRUE(SM::pushMovieEnabled());
    EXPECT_EQ(fromDisk("pushMovie"), ns::Value(true)); // stored at the first read
}

TEST_F(SettingManagerTest, RatingPromptAfterFourteenDays) {
    ns::ManualClockScope clock;
    EXPECT_FALSE(SM::canAppComment()); // an absent begin time counts as 1970, but the count is 0
    // The first call stores the current time as the begin, and the counts add up: 3 + 2.5 = 5.5.
    SM::addAppCommentArg(3);
    SM::addAppCommentArg(2.5f);
    // The manual clock doesn't move by itself, so the two times can be equal to the last digit.
    EXPECT_EQ(SM::getDoubleValueFromUserDefaults("appCommentArgBeginTime"), ns::Date::now().timeIntervalSince1970());
    clock.advance(SM::kAppCommentWaitSeconds - 1);
    SM::addAppCommentArg(0); // the begin time stays
    // Asking too early changes nothing: the count is still 5.5 and the begin time is kept.
    EXPECT_FALSE(SM::canAppComment());
    EXPECT_EQ(SM::getDoubleValueFromUserDefaults("appCommentArgLoginCount"), 5.5);
    // The wait is now exactly over, which is enough. Had the call with 0 moved the begin time, the
    // values below would not be reset yet.
    clock.advance(1);
    EXPECT_FALSE(SM::canAppComment()); // 5.5 logins are too few, and both values reset
    EXPECT_EQ(fromDisk("appCommentArgBeginTime").doubleValue(), 0);
    EXPECT_EQ(fromDisk("appCommentArgLoginCount").doubleValue(), 0);

    // 5.5 was too few and 6 is enough, so the limit lies above 5.5 and not above 6.
    SM::addAppCommentArg(6);
    clock.advance(SM::kAppCommentWaitSeconds);
    EXPECT_TRUE(SM::canAppComment());
}

TEST_F(SettingManagerTest, ProductCodeFromTheBundledFile) {
    ns::testing::TempFolder resources;
    // Laid over the fixture's bundle so that the resources come from the temporary folder. The
    // folder is declared first and so outlives it.
    ns::ScopedOverride<ns::Bundle> bundled(std::make_shared<ns::Bundle>(resources.path()));
    EXPECT_FALSE(SM::savePcodeByDatFile()); // no file
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before it is read. White space alone counts as no code and stores nothing.
    std::ofstream(resources / "pcode.dat") << " \n\t";
    EXPECT_FALSE(SM::savePcodeByDatFile());
    EXPECT_FALSE(sandbox.defaults()->hasKey("kPcodeFromDatFile"));
    EXPECT_EQ(SM::pcodeFromDatFile(), "");

    std::ofstream(resources / "pcode.dat") << "010110000";
    EXPECT_TRUE(SM::savePcodeByDatFile());
    EXPECT_EQ(SM::pcodeFromDatFile(), "010110000");
    EXPECT_EQ(fromDisk("kPcodeFromDatFile"), ns::Value("010110000"));
    // Opening truncates the file, so it is now empty. A failed read must leave the code saved
    // earlier in place.
    std::ofstream(resources / "pcode.dat") << "";
    EXPECT_FALSE(SM::savePcodeByDatFile());
    EXPECT_EQ(SM::pcodeFromDatFile(), "010110000"); // untouched
}

} // namespace
