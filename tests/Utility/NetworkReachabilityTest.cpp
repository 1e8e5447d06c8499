#include "Utility/NetworkReachability.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkReachabilityTest, StatusOfFlags) {
    using net::ReachabilityFlags;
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

    EXPECT_TRUE(NetworkReachability::connectedToNetwork());
    EXPECT_TRUE(NetworkReachability::connectedToNetworkWithAuditStatus());

    fake->setFlags(net::FakeReachability::kCellular);
    EXPECT_TRUE(NetworkReachability::connectedToNetwork());
    EXPECT_FALSE(NetworkReachability::connectedToNetworkWithAuditStatus()); // not audited
    SettingManager::setAudit(true);
    EXPECT_TRUE(NetworkReachability::connectedToNetworkWithAuditStatus());
    fake->setFlags(net::FakeReachability::kCellular | net::ReachabilityConnectionRequired);
    EXPECT_FALSE(NetworkReachability::connectedToNetwork());

    fake->setFlags(net::FakeReachability::kCellular);
    SettingManager::setOperatorNetIsAllowed(false);
    EXPECT_FALSE(NetworkReachability::connectedToNetwork());
    EXPECT_FALSE(NetworkReachability::connectedToNetworkWithAuditStatus());

    fake->setFlags(net::FakeReachability::kNone);
    SettingManager::setOperatorNetIsAllowed(true);
    EXPECT_FALSE(NetworkReachability::connectedToNetwork());
}

} // namespace
