// The ad platform's request: zot ids, the request URL and its query helpers.

#include "advertising/VHMAdRequest.h"

#include "advertising/VHMAdTracking.h"

#include <gtest/gtest.h>

namespace {

// Checks how an ad request is turned into a zot id and a URL, without any network. requestOf()
// wraps a client and a slot type into parameters with a fixed device type and channel code, so the
// tables vary only the fields that matter to a case. Expected queries are compared as whole
// strings, which pins the order of the parameters as well as their values. The server list and
// debug flags are set through static calls before URLs are generated.
VHMAdReqParams requestOf(int azType, VHMClientInfo client) {
    // Overwrites whatever the case put in these two fields; the client is taken by value, so the
    // table's own copy stays as it was.
    client.deviceType = 1;
    client.pcode = "010110004"; // not one of the service's own channels
    return {azType, std::make_shared<VHMClientInfo>(std::move(client))};
}

std::string query(const std::string& url) {
    // Keeps the question mark. A URL without one makes substr throw, which fails the test.
    return url.substr(url.find('?'));
}

TEST(VHMAdRequest, ZotIdsByTypeAndChannel) {
    VHMClientInfo preRoll16;
    preRoll16.cid = "16";
    VHMClientInfo preRoll99;
    preRoll99.cid = "99";
    VHMClientInfo focus5;
    focus5.cid = "5";
    // Has channel 16 like preRoll16, but a stream address too; the expected 266 shows that the
    // address decides and the channel does not.
    VHMClientInfo live;
    live.cid = "16";
    live.streamURL = "http://live/x.m3u8";
    struct Case {
        int type;
        VHMClientInfo client;
        const char* zot;
    } cases[] = {
        {VHMAdSlotPreRoll, preRoll16, "245"}, {VHMAdSlotPreRoll, preRoll99, "275"}, {VHMAdSlotFocus, focus5, "275"},
        {VHMAdSlotFocus, {}, "256"},          {VHMAdSlotSplash, {}, "254"},         {VHMAdSlotBanner, {}, "255"},
        {VHMAdSlotPause, live, "266"},        {VHMAdSlotOther, {}, "275"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VHMZotGenerator::getZotValue(requestOf(c.type, c.client)), c.zot) << c.type << " " << c.client.cid;
    }
}

TEST(VHMAdRequest, OwnChannelCodes) {
    EXPECT_TRUE(VHMZotGenerator::checkIsQiroCH("010110000"));
    // One digit short, one digit long, a different last digit and empty: the code has to match in
    // full, not by prefix.
    for (const char* code : {"01011000", "0101100000", "010110001", ""}) {
        EXPECT_FALSE(VHMZotGenerator::checkIsQiroCH(code)) << code;
    }
}

TEST(VHMAdRequest, ThirtyTwoCharacterId) {
    EXPECT_EQ(VHMZotTrackingURLUtil::get32ID("ab-cd"), "abcd" + std::string(28, '0'));
    EXPECT_EQ(VHMZotTrackingURLUtil::get32ID(""), std::string(32, '0'));
    // Eight groups of four make 32 characters once the dashes are gone; the trailing "01" is the
    // surplus that gets cut. Shorter ids are filled with zeros instead, so "ab-cd" gives four
    // characters and 28 zeros.
    const std::string dashed = "0123-4567-89ab-cdef-0123-4567-89ab-cdef-01";
    EXPECT_EQ(VHMZotTrackingURLUtil::get32ID(dashed), "0123456789abcdef0123456789abcdef");
}

TEST(VHMAdRequest, RequestURLs) {
    VHMDebugManager::setServers({"http://zot.test/", "http://zot-testing.test/", "", "", "http://cdn."});
    VHMDebugManager::setIsDebug(false, false);
    VHMClientInfo liveWithId;
    liveWithId.userUniqueId = "ab-cd";
    liveWithId.streamURL = "http://live/x.m3u8?a=1&stream_id=9";
    liveWithId.pv = "5.3";
    // The id now stands in the middle of the query, so its value must end at the next ampersand:
    // 7, not "7&a=1".
    VHMClientInfo liveFirst = liveWithId;
    liveFirst.streamURL = "http://live/x.m3u8?stream_id=7&a=1";
    // Without a stream_id the sid parameter is left out, while b=2 and the vid 19999999 remain.
    VHMClientInfo liveNoId = liveWithId;
    liveNoId.streamURL = "http://live/x.m3u8?a=1";
    // Still carries stream_id=9, but a vid of its own suppresses sid, b=2 and the substitute vid.
    VHMClientInfo liveWithVid = liveWithId;
    liveWithVid.vid = "200001";
    VHMClientInfo unsafeVid;
    unsafeVid.vid = "1&ct=9";
    const std::string cuid = "&cuid=abcd" + std::string(28, '0');
    struct Case {
        int type;
        VHMClientInfo client;
        std::string query;
    } cases[] = {
        {VHMAdSlotPreRoll, liveWithId, "?zot=266&ct=2,3&n=0&res=json" + cuid + "&sid=9&b=2&vid=19999999&v=zAze_5.3"},
        {VHMAdSlotPreRoll, liveFirst, "?zot=266&ct=2,3&n=0&res=json" + cuid + "&sid=7&b=2&vid=19999999&v=zAze_5.3"},
        {VHMAdSlotPause, liveNoId, "?zot=266&ct=6&n=0&res=json" + cuid + "&b=2&vid=19999999&v=zAze_5.3"},
        {VHMAdSlotPause, liveWithVid, "?zot=266&ct=6&n=0&res=json" + cuid + "&vid=200001&v=zAze_5.3"},
        // A value that would end its own parameter travels escaped.
        {VHMAdSlotFocus, unsafeVid, "?zot=256&ct=0&n=0&res=json&cuid=" + std::string(32, '0') + "&vid=1%26ct%3D9"},
        {VHMAdSlotOther, {}, "?zot=275&ct=&n=0&res=json&cuid=" + std::string(32, '0')},
    };
    for (const Case& c : cases) {
        const VHMZotReqURLDef def = VHMAdDataUtil::generateReqURL(requestOf(c.type, c.client));
        EXPECT_EQ(def.url.substr(0, def.url.find('?')), "http://zot.test/s");
        EXPECT_EQ(query(def.url), c.query);
        // "?zot=" takes five characters, so the three from position 5 are the id, such as 266; it
        // must equal the one returned beside the URL.
        EXPECT_EQ(def.zot, c.query.substr(5, 3));
    }
    // The second flag switches requests to the second server address; rfind with position 0 tests
    // that the URL starts with it.
    VHMDebugManager::setIsDebug(false, true);
    EXPECT_EQ(VHMAdDataUtil::generateReqURL(requestOf(VHMAdSlotFocus, {})).url.rfind("http://zot-testing.test/s?", 0),
              0u);
    // The flag is set through a static call and would otherwise carry over into later tests of the
    // same process.
    VHMDebugManager::setIsDebug(false, false);
}

TEST(VHMAdRequest, QueryHelpers) {
    EXPECT_EQ(VHMURLUtil::addParamForURL("http://h/p", "a", "1", 0), "http://h/p?a=1");
    EXPECT_EQ(VHMURLUtil::addParamForURL("http://h/p?x=2", "a", "1", 1), "http://h/p?x=2&a=1");
    // The last argument places the new pair: 0 puts it before x=2, 1 in the line above puts it
    // after.
    EXPECT_EQ(VHMURLUtil::addParamForURL("http://h/p?x=2", "a", "1", 0), "http://h/p?a=1&x=2");
    EXPECT_EQ(VHMURLUtil::getParamFromURL("http://h/p?x=2&a=1", "a"), "1");
    // A missing name and a URL with no query both give nullopt, not an empty string.
    EXPECT_EQ(VHMURLUtil::getParamFromURL("http://h/p?x=2", "a"), std::nullopt);
    EXPECT_EQ(VHMURLUtil::getParamFromURL("http://h/p", "x"), std::nullopt);
}

} // namespace
