/*
 * Checks how reachability flags turn into a status number, a connected answer, a network type name
 * and an alert text. Apart from the pure flag conversions and the alert, the tests install a
 * FakeReachability as the scoped net::ReachabilitySource, change its flags, and then ask the
 * static functions or an instance made by one of the factories. The tests that write settings
 * create a TempSandbox first, and those that wait for notifications or alerts hold a
 * ManualClockScope and run it until idle.
 */
#include "Utility/NetworkReachability.h"

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/AlertView.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkReachabilityTest, StatusOfFlags) {
    using net::ReachabilityFlags;
    // Status 0 means no usable connection, 1 a connection without the WWAN flag and 2 one with it.
    // A required connection lowers 1 to 0, on-demand raises it to 1 again, and a needed
    // intervention brings it back to 0.
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 0},
        {net::ReachabilityReachable, 1},
        {net::ReachabilityReachable | net::ReachabilityIsWWAN, 2},
        {net::ReachabilityReachable | net::ReachabilityConnectionRequired, 0},
        {net::ReachabilityReachable | net::ReachabilityConnectionRequired | net::ReachabilityConnectionOnDemand, 1},
        {net::ReachabilityReachable | net::ReachabilityConnectionRequired | net::ReachabilityConnectionOnDemand |
             net::ReachabilityInterventionRequired,
         0},
    };
    for (const auto& [flags, status] : cases) {
        EXPECT_EQ(NetworkReachability::networkStatusForFlags(flags), status) << flags;
    }
}

TEST(NetworkReachabilityTest, ConnectionTests) {
    ns::testing::TempSandbox sandbox;
    auto fake = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> source(fake);
    // This lacks the on-demand flag, so it must count as no connection even with both settings on.
    constexpr std::uint32_t kCellularToBringUp = net::FakeReachability::kCellular | net::ReachabilityConnectionRequired;
    const struct {
        std::uint32_t flags;
        bool cellularAllowed, audit;
        bool connected, withAudit;
    } cases[] = {
        {net::FakeReachability::kWifi, true, false, true, true},
        {net::FakeReachability::kWifi, false, false, true, true}, // Wi-Fi whatever the settings
        {net::FakeReachability::kCellular, true, false, true, false},
        {net::FakeReachability::kCellular, true, true, true, true},
        {net::FakeReachability::kCellular, false, true, false, false},
        {kCellularToBringUp, true, true, false, false},
        {net::FakeReachability::kNone, true, true, false, false},
    };
    // One fake and one sandbox serve all rows, so each pass sets all three inputs before asking.
    // The audit setting matters only on allowed cellular: without it the plain check says true and
    // the audited one false.
    for (const auto& c : cases) {
        fake->setFlags(c.flags);
        SettingManager::setOperatorNetIsAllowed(c.cellularAllowed);
        SettingManager::setAudit(c.audit);
        EXPECT_EQ(NetworkReachability::connectedToNetwork(), c.connected)
            << c.flags << " " << c.cellularAllowed << c.audit;
        EXPECT_EQ(NetworkReachability::connectedToNetworkWithAuditStatus(), c.withAudit)
            << c.flags << " " << c.cellularAllowed << c.audit;
    }
}

TEST(NetworkReachabilityTest, LocalWiFiNeedsADirectRoute) {
    EXPECT_EQ(NetworkReachability::localWiFiStatusForFlags(net::ReachabilityReachable), 0);
    EXPECT_EQ(NetworkReachability::localWiFiStatusForFlags(net::ReachabilityIsDirect), 0);
    EXPECT_EQ(NetworkReachability::localWiFiStatusForFlags(net::ReachabilityReachable | net::ReachabilityIsDirect), 1);

    auto fake = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> source(fake);
    auto local = NetworkReachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->isLocalWiFi());
    // The same object reads 0 here and 1 after the flags change, so the status is looked up at
    // each call and not kept from creation.
    EXPECT_EQ(local->currentReachabilityStatus(), 0);
    fake->setFlagsForTarget("169.254.0.0", net::ReachabilityReachable | net::ReachabilityIsDirect);
    EXPECT_EQ(local->currentReachabilityStatus(), 1);
}

TEST(NetworkReachabilityTest, InstancesReadTheirTarget) {
    auto fake = std::make_shared<net::FakeReachability>(net::FakeReachability::kCellular);
    ns::ScopedOverride<net::ReachabilitySource> source(fake);
    // An empty or blank target gives a null pointer, not an instance that reads 0.
    EXPECT_EQ(NetworkReachability::reachabilityWithHostName(""), nullptr);
    EXPECT_EQ(NetworkReachability::reachabilityWithAddress(" "), nullptr);
    auto internet = NetworkReachability::reachabilityForInternetConnection();
    // No flags were set for a particular target yet, so this reads the general ones given to the
    // fake's constructor.
    EXPECT_EQ(internet->currentReachabilityStatus(), 2);
    EXPECT_FALSE(internet->connectionRequired());
    fake->setFlagsForTarget("api.example.test", net::ReachabilityReachable | net::ReachabilityConnectionRequired);
    auto host = NetworkReachability::reachabilityWithHostName("api.example.test");
    // Reachable but still to be connected: the status is 0 while connectionRequired is true, so
    // the two answers must be read separately.
    EXPECT_EQ(host->currentReachabilityStatus(), 0);
    EXPECT_TRUE(host->connectionRequired());
}

TEST(NetworkReachabilityTest, NetType) {
    ns::testing::TempSandbox sandbox;
    auto fake = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> source(fake);
    const std::pair<std::uint32_t, const char*> cases[] = {
        {net::FakeReachability::kWifi, "wifi"},
        {net::FakeReachability::kCellular, "3G"},
        {net::FakeReachability::kNone, "none"},
    };
    for (const auto& [flags, type] : cases) {
        fake->setFlags(flags);
        EXPECT_EQ(NetworkReachability::currentNetType(), type);
    }
    // Set again so that the check does not depend on which row of the table comes last.
    fake->setFlags(net::FakeReachability::kNone);
    EXPECT_FALSE(NetworkReachability::connectedToNetworkWithAuditStatus());
}

TEST(NetworkReachabilityTest, ChangesArePostedWhileTheNotifierRuns) {
    ns::ManualClockScope clock;
    auto fake = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> source(fake);
    auto watched = NetworkReachability::reachabilityForInternetConnection();
    // Declared before the subscription, whose callback holds a reference to it, so that it is
    // destroyed after it. The addresses are only compared.
    std::vector<const void*> senders;
    ns::Subscription changes =
        ns::NotificationCenter::shared()->addObserver(kNetworkReachabilityChangedNotification, nullptr,
                                                      [&](const ns::Notification& n) { senders.push_back(n.sender); });

    ASSERT_TRUE(watched->startNotifier());
    fake->setFlags(net::FakeReachability::kCellular);
    clock.runUntilIdle();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], watched.get());

    watched->stopNotifier();
    // Going from cellular to Wi-Fi is a real change, so an unchanged count shows that stopping
    // worked.
    fake->setFlags(net::FakeReachability::kWifi);
    clock.runUntilIdle();
    EXPECT_EQ(senders.size(), 1u);

    // The notifier runs again here, so that only the destruction can be what silences the next
    // change.
    ASSERT_TRUE(watched->startNotifier());
    watched.reset(); // destroying the instance stops it
    fake->setFlags(net::FakeReachability::kNone);
    clock.runUntilIdle();
    EXPECT_EQ(senders.size(), 1u);
}

TEST(NetworkReachabilityTest, NoNetworkAlertFollowsTheCellularSetting) {
    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    // The manager is shared by the whole process, so it is reset before its text is read.
    NQAlertMsgManager::shareAlertManageInstance()->resetForTesting();
    const std::string serverText = NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(28);
    const std::pair<bool, std::string> cases[] = {
        {true, serverText},
        {false, "您在客户端设置中禁止使用运营商网络!"},
    };
    for (const auto& [allowed, message] : cases) {
        SettingManager::setOperatorNetIsAllowed(allowed);
        NetworkReachability::theNetOutOfSeverce();
        auto shown = ui::AlertView::visibleAlerts();
        ASSERT_EQ(shown.size(), 1u) << allowed;
        EXPECT_EQ(shown[0]->message(), message);
        // The alert must be gone before the next pass, which again expects exactly one visible.
        shown[0]->dismissWithClickedButtonIndexAnimated(0, false);
        clock.runUntilIdle();
    }
}

} // namespace
