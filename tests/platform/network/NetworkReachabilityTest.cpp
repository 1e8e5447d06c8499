/*
 * Checks how route tables, a network setting and reachability flags are turned into an answer
 * about the connection, and when a change is reported. The first three tests are tables of inputs
 * and expected results. The last one puts a fake source and a manual clock in place, so that the
 * test itself decides when flags change and when the callback may run.
 */
#include "platform/network/NetworkReachability.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/SystemReachability.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

// The heading of Linux's IPv4 route table; the rows below follow its tab-separated columns.
const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(SystemReachabilityRoutes, DefaultRouteTable) {
    struct Case {
        std::string v4, v6;
        bool usable;
    };
    std::string v6Default = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                            "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
    std::string v6Loopback = "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
                             "00000000000000000000000000000000 00000000 00000002 00000000 80200001       lo\n";
    // Has the all-zero destination of a default route too, but the lowest bit of its flags,
    // 00200200, is clear and its device is lo.
    std::string v6Reject = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                           "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
    // A route counts when its destination is all zero, the lowest flag bit is set and the device
    // is not lo: flags 0003 and 0001 pass, 0002 does not. One usable route in either table is
    // enough, and empty tables give false.
    std::vector<Case> cases{
        {std::string(kHeader) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "", true},
        {std::string(kHeader) + "wlan0\t00000000\t0101A8C0\t0001\t0\t0\t600\t00000000\t0\t0\t0\n", "", true},
        {std::string(kHeader) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", "", false},
        {std::string(kHeader) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", "", false}, // down
        {std::string(kHeader) + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
        {kHeader, v6Default, true},
        {kHeader, v6Loopback + v6Reject, false},
        {"", "", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SystemReachability::hasUsableDefaultRoute(cases[i].v4, cases[i].v6), cases[i].usable);
    }
}

TEST(SystemReachabilitySetting, NetworkSettingDecidesFlags) {
    SystemReachability system;
    struct Case {
        const char* setting;
        std::string target;
        std::uint32_t flags;
    };
    std::vector<Case> cases{
        {"wifi", "0.0.0.0", ReachabilityReachable},
        {"wifi", "169.254.0.0", ReachabilityReachable | ReachabilityIsDirect},
        {"wifi", "127.0.0.1", ReachabilityReachable | ReachabilityIsLocalAddress | ReachabilityIsDirect},
        {"cellular", "0.0.0.0", ReachabilityReachable | ReachabilityIsWWAN},
        {"cellular", "api.example.com", ReachabilityReachable | ReachabilityIsWWAN},
        {"none", "0.0.0.0", 0},
        {"none", "localhost", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.target);
        ASSERT_TRUE(system.setNetworkFromText(c.setting));
        EXPECT_EQ(system.flagsFor(c.target), c.flags);
    }
    // An unknown name is refused and leaves the setting of the last row, none, in place.
    EXPECT_FALSE(system.setNetworkFromText("ethernet"));
    EXPECT_EQ(system.network(), SystemReachability::Network::None);
}

TEST(NetworkReachabilityStatus, FlagCombinationsTable) {
    struct Case {
        std::uint32_t flags;
        int status;
    };
    // 0 is unreachable, 1 is WWAN and 2 is another connection. Without Reachable the result is 0,
    // even with IsWWAN. ConnectionRequired also gives 0 unless the connection comes up on traffic
    // or on demand, and InterventionRequired undoes that exception.
    std::vector<Case> cases{
        {0, 0},
        {ReachabilityReachable, 2},
        {ReachabilityReachable | ReachabilityIsWWAN, 1},
        {ReachabilityReachable | ReachabilityConnectionRequired, 0},
        {ReachabilityReachable | ReachabilityConnectionRequired | ReachabilityConnectionOnTraffic, 2},
        {ReachabilityReachable | ReachabilityConnectionRequired | ReachabilityConnectionOnDemand | ReachabilityIsWWAN,
         1},
        {ReachabilityReachable | ReachabilityConnectionRequired | ReachabilityConnectionOnDemand |
             ReachabilityInterventionRequired,
         0},
        {ReachabilityIsWWAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(NetworkReachability::statusForFlags(c.flags), c.status);
    }
}

TEST(NetworkReachabilityChanges, CallbackOnMainOnlyWhenFlagsChangeAndWhileScheduled) {
    ns::ManualClockScope clock;
    auto fake = std::make_shared<FakeReachability>(FakeReachability::kWifi);
    // Set before the reachability object is made, so that it works on the fake's flags and not on
    // the machine's network.
    ns::ScopedOverride<ReachabilitySource> over(fake);
    auto reach = NetworkReachability::withAddress("0.0.0.0");
    std::vector<std::uint32_t> seen;
    reach->setCallback([&](NetworkReachability&, std::uint32_t flags) {
        EXPECT_TRUE(ns::RunLoop::isMainThread());
        seen.push_back(flags);
    });
    // A starting value the getter has to overwrite.
    std::uint32_t flags = 99;
    ASSERT_TRUE(reach->getFlags(flags));
    EXPECT_EQ(flags, FakeReachability::kWifi);
    ASSERT_TRUE(reach->schedule());

    fake->setFlags(FakeReachability::kCellular);
    fake->setFlags(FakeReachability::kCellular); // no change: no call
    // Delivers the first change before the flags move on, so the two changes are seen one by one.
    clock.runUntilIdle();
    fake->setFlags(FakeReachability::kNone);
    clock.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{FakeReachability::kCellular, FakeReachability::kNone}));

    // Unscheduling ends the callbacks but not the polling: seen stays at two entries while
    // getFlags still reports the new value.
    reach->unschedule();
    fake->setFlags(FakeReachability::kWifi);
    clock.runUntilIdle();
    EXPECT_EQ(seen.size(), 2u);
    ASSERT_TRUE(reach->getFlags(flags));
    EXPECT_EQ(flags, FakeReachability::kWifi);
}

} // namespace
