// Ad trackers: the platform's decoration and check value, the order the status of a played ad fires them in, and
// what reaches the demo's ad server on loopback.

#include "advertising/VHMAdTracking.h"

#include "demo/src/AdRoutes.h"
#include "demo/src/DemoService.h"
#include "demo/src/PosterRoutes.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "platform/sdk/AdMonitoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Checks tracker URLs in two ways: as the strings the URL builders return, and as the requests a
// running demo service records. Hand-built ad items with known fields feed the string checks,
// while the playback test fetches a real answer, parses it and drives the tracking manager through
// a whole play. Server addresses, the check table and the records of the outside trackers are
// static state shared by the tests, so whoever changes them puts them back or resets them. The
// last test needs no service, because it only looks at who takes a URL.
std::shared_ptr<VHMCommonAdItem> itemWith(const std::string& adzone, const std::string& cid) {
    auto item = std::make_shared<VHMCommonAdItem>();
    item->extraInfo = std::make_shared<VHMAdExtraInfo>();
    item->extraInfo->adData = std::make_shared<VHMAdData>();
    item->extraInfo->adData->vastData = std::make_shared<VHMVASTData>();
    // Server time of the ad answer; with the item received 5 seconds ago (gotAdDataTime below),
    // trackers must carry t=1005, that is 1000 + 5.
    item->extraInfo->adData->vastData->stime = "1000";
    item->extraInfo->adData->vastData->area_id = "110000";
    item->extraInfo->adData->order_item_id = "19101";
    item->extraInfo->adData->order_id = "9101";
    item->extraInfo->adData->adzone_id = adzone;
    item->extraInfo->zot = "245";
    item->extraInfo->gotAdDataTime = ns::clock().now() - 5;
    item->extraInfo->clientInfo = std::make_shared<VHMClientInfo>();
    // The dash is there to be dropped: the cuid parameter becomes "abcd" padded with zeros to 32
    // characters.
    item->extraInfo->clientInfo->userUniqueId = "ab-cd";
    item->extraInfo->clientInfo->vid = "200001";
    item->extraInfo->clientInfo->cid = cid;
    return item;
}

class VHMAdTracking : public ::testing::Test {
protected:
    // The routes are installed before the service starts, and the server addresses are set from
    // the running service afterwards. If the start fails, the fatal assertion keeps the test body
    // from running.
    void SetUp() override {
        demo::AdRoutes::install(service);
        demo::PosterRoutes::install(service);
        ASSERT_TRUE(service.start());
        VHMDebugManager::setServers({service.url("/zot/"), service.url("/zot-testing/"), "", "", "http://cdn."});
        VHMDebugManager::setIsDebug(false, false);
    }
    // The server settings are static and would otherwise outlive this fixture, leaving later tests
    // with the addresses of a stopped service.
    void TearDown() override { VHMDebugManager::setServers({}); }

    std::string zot(const std::string& rest) const { return service.url("/zot/" + rest); }
    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (const auto& hit : demo::AdRoutes::trackerHits()) {
            // A hit without an "ev" parameter still counts, as "?", so a stray request upsets the
            // expected totals instead of going unnoticed.
            names.push_back(hit.params.count("ev") ? hit.params.at("ev") : "?");
        }
        return names;
    }
    // Waits for `count` tracker hits in all, then gives the events of those after `from`, sorted: trackers of one
    // group go out together, so only the groups' order is fixed.
    std::vector<std::string> groupAfter(std::size_t from, std::size_t count) const {
        // The service logs a request as it arrives, the route records it a moment later.
        auto all = events();
        // Polls for at most about 10 seconds (1000 waits of 10 ms) and stops as soon as enough
        // hits are in.
        for (int i = 0; i < 1000 && all.size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            all = events();
        }
        EXPECT_EQ(all.size(), count);
        // When hits are missing, `from` may exceed the size; the min then gives an empty group
        // rather than an iterator past the end.
        std::vector<std::string> group(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
        std::sort(group.begin(), group.end());
        return group;
    }

    demo::DemoService service;
};

TEST_F(VHMAdTracking, ZotDecorationAndCheckValue) {
    const auto item = itemWith("", "");
    // The order is adzone, area, zot, an empty field, order, vid, another empty field and cid.
    // Empty values keep their commas, so adzone "" and cid "" give a leading and a trailing comma.
    const std::string data = ",110000,245,,9101,200001,,";
    EXPECT_EQ(VHMZotTrackingURLUtil::genAdDataStr(*item), data);
    // The check value covers rt, oid, im, t and the unescaped data, in this order; the URL carries
    // the same data escaped.
    const std::string s = VHMZotTrackingVerifyUtil::genCRCStr("4", "19101", "1", "1005", data);
    const std::string cuid = "abcd" + std::string(28, '0');
    const std::string escaped = ns::urlEncodedString(data);
    EXPECT_EQ(escaped, "%2C110000%2C245%2C%2C9101%2C200001%2C%2C");

    EXPECT_EQ(VHMZotTrackingURLUtil::addParamsForURL({item, VHMPhaseProgress, zot("t?a=1"), "245"}, 1),
              zot("t?a=1&rt=4&oid=19101&im=1&t=1005&cuid=" + cuid + "&data=" + escaped + "&s=" + s));
    const std::string s2 = VHMZotTrackingVerifyUtil::genCRCStr("2", "19101", "1", "1005", data);
    item->extraInfo->clickThroughURL = zot("t?u=x");
    // A click-through address gets its parameters in front of its own query and in reverse order,
    // so "u=x" ends up last, whereas a tracker has them appended after "a=1".
    EXPECT_EQ(VHMZotTrackingURLUtil::getClickThroughURL(item),
              zot("t?s=" + s2 + "&data=" + escaped + "&cuid=" + cuid + "&t=1005&im=1&oid=19101&rt=2&u=x"));
    const auto impression = VHMZotTrackingURLUtil::addParamsForURL({item, VHMPhaseImpression, zot("t"), "245"}, 1);
    ASSERT_TRUE(impression);
    EXPECT_EQ(impression->rfind(zot("t?rt=1&oid=19101&im=1&t="), 0), 0u);
    // The testing server's trackers and others are no platform trackers; broken escapes give nothing to call.
    EXPECT_EQ(VHMZotTrackingURLUtil::addParamsForURL({item, 1, service.url("/zot-testing/t?a=1"), ""}, 1),
              service.url("/zot-testing/t?a=1"));
    // The address is unescaped and escaped again: %41 comes back as a plain A, and the bare space
    // becomes %20.
    EXPECT_EQ(VHMZotTrackingURLUtil::addParamsForURL({item, 1, "http://m.test/a b?x=%41", ""}, 1),
              "http://m.test/a%20b?x=A");
    EXPECT_EQ(VHMZotTrackingURLUtil::addParamsForURL({item, 1, "http://m.test/%zz", ""}, 1), std::nullopt);
    item->extraInfo->clickThroughURL.clear();
    EXPECT_EQ(VHMZotTrackingURLUtil::getClickThroughURL(item), std::nullopt);

    EXPECT_EQ(VHMZotTrackingVerifyUtil::getCRCStr(""), "0");
    // Until configured, the table is a stand-in CRC-16 (the KERMIT check value).
    EXPECT_EQ(VHMZotTrackingVerifyUtil::getCRCStr("123456789"), "2189");
    EXPECT_NE(VHMZotTrackingVerifyUtil::getCRCStr("a"), VHMZotTrackingVerifyUtil::getCRCStr("b"));
    // The table is configuration.
    const VHMZotTrackingVerifyUtil::Table standIn = VHMZotTrackingVerifyUtil::checkTable();
    // The copy taken above stays unchanged while other tables are set, so it can be put back at
    // the end.
    VHMZotTrackingVerifyUtil::Table zeros{};
    VHMZotTrackingVerifyUtil::setCheckTable(zeros);
    EXPECT_EQ(VHMZotTrackingVerifyUtil::getCRCStr("abc"), "0");
    VHMZotTrackingVerifyUtil::Table ones{};
    ones.fill(1);
    VHMZotTrackingVerifyUtil::setCheckTable(ones);
    // One byte means one table lookup, so a table full of ones gives "1" whichever entry is
    // picked.
    EXPECT_EQ(VHMZotTrackingVerifyUtil::getCRCStr("a"), "1");
    // The table is static, so leaving the ones in place would change the check values of every
    // later test in this process.
    VHMZotTrackingVerifyUtil::setCheckTable(standIn);
    EXPECT_EQ(VHMZotTrackingVerifyUtil::getCRCStr("123456789"), "2189");
}

TEST_F(VHMAdTracking, PlayedAdFiresEachTrackerOnceInOrder) {
    auto client = std::make_shared<VHMClientInfo>();
    client->userUniqueId = "dev-1";
    client->vid = "200001";
    client->cid = "2";
    client->pv = "5.3";
    const VHMAdReqParams params{VHMAdSlotPreRoll, client};
    const VHMZotReqURLDef def = VHMAdDataUtil::generateReqURL(params);
    // The blocking request runs on another thread, and get() waits for it, so `def` outlives its
    // use by reference and the answer is complete before parsing.
    const auto answer = std::async(std::launch::async, [&] {
                            return net::URLConnection::sendSynchronous(net::URLRequest(def.url));
                        }).get();
    const VHMAdParseResult result = VHMAdDataParser().parseAdData(answer.data, params, def.zot);
    ASSERT_TRUE(result.ok()) << result.error;
    const auto ad = result.items.at(0); // 3 s: quartiles at 0.75, 1.5 and 2.25 s

    VHMAdTrackingManager::onImpression(ad);
    EXPECT_EQ(groupAfter(0, 1), std::vector<std::string>{"impression"});
    VHMAdTrackingManager::onProgress(ad, 0);
    // Progress comes in whole seconds, and second 0 already brings the quartile at 0.75 s along
    // with the start. Likewise second 1 brings 1.5 s and second 2 brings 2.25 s.
    EXPECT_EQ(groupAfter(1, 3), (std::vector<std::string>{"firstQuartile", "start"}));
    VHMAdTrackingManager::onProgress(ad, 1);
    EXPECT_EQ(groupAfter(3, 4), std::vector<std::string>{"midpoint"});
    VHMAdTrackingManager::onProgress(ad, 1); // nothing newly due
    VHMAdTrackingManager::onProgress(ad, 2);
    EXPECT_EQ(groupAfter(4, 5), std::vector<std::string>{"thirdQuartile"});
    VHMAdTrackingManager::onPlayComplete(ad);
    VHMAdTrackingManager::onPlayComplete(ad); // completion fires once
    EXPECT_EQ(groupAfter(5, 6), std::vector<std::string>{"complete"});
    VHMAdTrackingManager::onClicked(ad);
    EXPECT_EQ(groupAfter(6, 7), std::vector<std::string>{"click"});
    // Only http and https are ever fetched.
    VHMAdTrackingManager::sendTracking("ftp://127.0.0.1:" + std::to_string(service.port()) + "/zot/t?ev=ftp", ad, 4);
    VHMAdTrackingManager::sendTracking("file:///etc/hostname", ad, 4);
    VHMAdTrackingManager::onProgress(ad, 10);
    // A request that must not happen cannot be waited for, so this gives an unwanted one half a
    // second to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The seven are impression, start, three quartiles, complete and click; the late progress at
    // 10 s added nothing.
    EXPECT_EQ(events().size(), 7u);
    EXPECT_TRUE(ad->extraInfo->adData->trackingEvents.empty());

    // Every hit carries the platform's parameters, sealed with the check value of what it carries.
    for (const auto& hit : demo::AdRoutes::trackerHits()) {
        const auto& p = hit.params;
        ASSERT_TRUE(p.count("rt") && p.count("oid") && p.count("im") && p.count("t") && p.count("data") &&
                    p.count("s") && p.count("cuid"))
            << p.at("ev");
        // rt tells the kind of tracker: 1 for the impression, 3 for a click, 4 for everything
        // fired by progress or completion. The value 2 belongs to click-through addresses, which
        // are not among these hits.
        EXPECT_EQ(p.at("rt"), p.at("ev") == "impression" ? "1" : p.at("ev") == "click" ? "3" : "4");
        EXPECT_EQ(p.at("oid"), "19101");
        EXPECT_EQ(p.at("cuid"), "dev1" + std::string(28, '0'));
        EXPECT_EQ(p.at("data"), "61001,110000,251,,9101,200001,,2");
        // Recomputed from the values the hit itself carried, since t depends on when the tracker
        // was sent.
        EXPECT_EQ(p.at("s"),
                  VHMZotTrackingVerifyUtil::genCRCStr(p.at("rt"), p.at("oid"), "1", p.at("t"), p.at("data")));
    }
}

} // namespace

namespace {

TEST(VHMAdMonitoring, OutsideTrackersGoToTheirServices) {
    sdk::MiaozhenTracker::reset();
    sdk::MMATracker::reset();
    VHMAdServers servers;
    servers.zotServer = "http://zot.test/";
    servers.adMasterDomain = "admaster.test";
    VHMDebugManager::setServers(servers);
    const auto item = itemWith("1", "2");
    // Which services take which hosts (nothing sent).
    for (const char* host : {"miaozhen.com", "g.miaozhen.com"}) {
        EXPECT_TRUE(sdk::MiaozhenTracker::isOwnURL(std::string("http://") + host + "/x")) << host;
    }
    // The domain must match whole or after a dot; merely ending in the same letters is not enough.
    EXPECT_FALSE(sdk::MiaozhenTracker::isOwnURL("http://gmiaozhen.com/x"));
    // Same rule for the configured domain, plus a host that only starts with it.
    struct Host {
        const char* url;
        bool adMaster;
    } hosts[] = {{"http://admaster.test/i", true},
                 {"http://v.admaster.test/i", true},
                 {"http://vadmaster.test/i", false},
                 {"http://admaster.test.evil/i", false}};
    for (const Host& h : hosts) {
        EXPECT_EQ(VHMAdMasterUtil::checkIsAdMasterURL({item, 1, h.url, ""}), h.adMaster) << h.url;
    }

    // Handed over instead of our own request: the stand-ins send them on loopback (a closed port).
    sdk::MiaozhenTracker::setOwnDomain("localhost");
    servers.adMasterDomain = "127.0.0.1";
    VHMDebugManager::setServers(servers);
    struct Case {
        std::string url;
        int phase;
        bool called; // our own request goes out
    } cases[] = {
        {"http://localhost:1/x?a=1", VHMPhaseImpression, false},
        {"http://127.0.0.1:1/i?a=1", VHMPhaseProgress, false},
        {"http://127.0.0.1:1/c?a=1", VHMPhaseClickTracker, false},
        {"http://127.0.0.1:1/t", VHMPhaseClickThrough, false},
        {"http://127.0.0.2:1/i", VHMPhaseImpression, true},
    };
    for (const Case& c : cases) {
        // An empty result means there is nothing left for us to request, because the URL was taken
        // by an outside tracker's branch.
        EXPECT_EQ(VHMZotTrackingURLUtil::addParamsForURL({item, c.phase, c.url, "245"}, 1).has_value(), c.called)
            << c.url;
    }
    EXPECT_EQ(sdk::MiaozhenTracker::tracked(), std::vector<std::string>{"http://localhost:1/x?a=1"});
    const auto mma = sdk::MMATracker::state();
    // The click-through URL "/t" shows up neither here nor among the clicks: it is held back from
    // our own request without being reported as a view or a click.
    EXPECT_EQ(mma.views, std::vector<std::string>{"http://127.0.0.1:1/i?a=1"});
    EXPECT_EQ(mma.clicks, std::vector<std::string>{"http://127.0.0.1:1/c?a=1"});
    sdk::MiaozhenTracker::reset();
    VHMDebugManager::setServers({});
}

} // namespace
