// The older multi-screen view: its link steps hand every television to its delegate, and its device and comment
// lists lay out their rows.

#include "MultiScreen/NQMutiScreenView.h"

#include "MultiScreen/NQCommentCell.h"
#include "Utility/SettingManager.h"
#include "demo/src/DemoService.h"
#include "demo/src/TvPeer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Label.h"
#include "service/MovieDetailModel.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

namespace {

// Runs the view in a popup harness window against a television peer on loopback and checks what
// its delegate is told and how its lists lay out. The delegate below turns each callback into one
// line of text in calls, so a test compares a whole conversation as a list of strings. SetUp
// starts the peer, installs a configuration with the peer's port and hands the view its delegate;
// TearDown puts the earlier configuration back. Link tests log in first, then run the main loop
// until enough calls have come in.
class Linking : public MultiScreenDelegate {
public:
    void linkingToDeviceFromDevicePushTypeDeviceName(const std::string& to, const std::string& from, int type,
                                                     const std::string& name) override {
        // Gives "link tv-living 客厅电视 1" for type 1; a trailing " ?" appears only when the sending
        // device's id is empty, so an exact match also proves that the id was there.
        calls.push_back("link " + to + " " + name + " " + std::to_string(type) + (from.empty() ? " ?" : ""));
    }
    void linkAnotherDeviceSuccess(const std::string& to) override { calls.push_back("pushed " + to); }
    void linkingToDeviceFailed(int code) override { calls.push_back("failed " + std::to_string(code)); }
    void closeMulitScreenView() override { calls.emplace_back("close"); }
    std::vector<std::string> calls;
};

class NQMutiScreenViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tv.start());
        auto config = ServiceConfiguration::forDemoService("http://127.0.0.1:1");
        // The link port is set apart from the service address, and is read after the start, when
        // the peer is listening.
        config->setMultiScreenLinkPort(tv.port());
        // The exchange hands back the configuration it replaces; TearDown needs it, as the shared
        // one outlives the test.
        previousConfig = ServiceConfiguration::exchangeShared(config);
        view->setDelegate(linking);
        h.window->addSubview(view);
    }
    void TearDown() override { ServiceConfiguration::exchangeShared(previousConfig); }
    void login(const std::string& name) {
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "7"}, {"username", name}}));
    }
    // Pumps the main loop until at least n calls are recorded or 20 seconds pass. It counts from
    // the last clear, so entries of an earlier step satisfy it too.
    bool waitForCalls(std::size_t n) {
        return ns::RunLoop::main().runUntil([&] { return linking->calls.size() >= n; }, 20.0);
    }

    // Members are built in this order and destroyed in reverse: the harness, sandbox and
    // reachability override are in place before the view is made and outlast it.
    PopUpHarness h;
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<net::ReachabilitySource> reachability{std::make_shared<net::FakeReachability>()};
    demo::TvPeer tv{demo::DemoService::defaultFixturesDirectory(), nullptr};
    std::shared_ptr<ServiceConfiguration> previousConfig;
    std::shared_ptr<Linking> linking = std::make_shared<Linking>();
    std::shared_ptr<NQMutiScreenView> view = ns::make<NQMutiScreenView>(ui::Rect(0, 0, 400, 500), "a1");
};

TEST_F(NQMutiScreenViewTest, EveryTelevisionGoesToTheDelegateAndAPushIsConfirmed) {
    login("demo");
    view->loadBalanceWithVideoIdTitleStartTimeMovieDetailPushType("v1", "片", "1000", nullptr, 1);
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(linking->calls, (std::vector<std::string>{"link tv-living 客厅电视 1", "link tv-bedroom 卧室电视 1"}));
    EXPECT_EQ(view->serverPort(), tv.port());
    view->pushToAnotherDeviceFromToDeviceVideoIdTitleStartTimeAlbumId(view->deviceId(), "tv-living", "v1", "片", "1000",
                                                                      "a1");
    view->sendHeartTime(view->deviceId());
    const auto& data = view->dataMultiScreen();
    // The request type is tested along with the ready flag, so that a flag raised for the push
    // does not end the wait for the heartbeat.
    ASSERT_TRUE(ns::RunLoop::main().runUntil(
        [&] { return data->protocalType() == MultiScreenData::kHeart && data->dataIsReady().get(); }, 20.0));
    EXPECT_EQ(linking->calls.back(), "pushed tv-bedroom") << "the last television linked; the heartbeat is fine";
    EXPECT_EQ(tv.log().size(), 1u);

    login("notv");
    // Without the clear, the lines of the first run would meet the wait below at once.
    linking->calls.clear();
    view->loadBalanceWithVideoIdTitleStartTimeMovieDetailPushType("v1", "片", "0", nullptr, 0);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(linking->calls, std::vector<std::string>{"failed 2"});
}

TEST_F(NQMutiScreenViewTest, TheListsLayOutTheirRows) {
    // The rows are put in by hand, so this test needs neither a login nor a link.
    view->deviceArray() = {
        ns::Value::dictionaryOf({{"name", "客厅电视"}, {"brandCode", "qiro"}, {"seriesCode", "s1"}})};
    view->loadDeviceList();
    ASSERT_TRUE(view->deviceListView()->superview());
    // In the 400 wide view this leaves 40 on either side (40 + 320 + 40), and the height of 216
    // has room for six rows of 36.
    EXPECT_EQ(view->deviceListView()->frame(), ui::Rect(40, 0, 320, 216));
    auto cell = view->tableViewCellForRowAtIndexPath(view->deviceListTable().get(), {0, 0});
    EXPECT_EQ(cell->textLabel()->text(), "客厅电视 qiro s1");
    EXPECT_EQ(view->tableViewHeightForRowAtIndexPath(view->deviceListTable().get(), {0, 0}), 36);
    // One call has two effects: the list leaves its superview and the delegate hears "close".
    view->close();
    EXPECT_FALSE(view->deviceListView()->superview());
    EXPECT_EQ(linking->calls, std::vector<std::string>{"close"});

    // The first comment has no fields and shows the height of an empty row; the second has a city
    // and a time but no user name, which selects the city form of the subtitle.
    view->commentArray() = {ns::Value::emptyDictionary(),
                            ns::Value::dictionaryOf({{"content", "好看"}, {"city", "杭州"}, {"vtime", "昨天"}})};
    auto table = view->commentTableView().get();
    EXPECT_EQ(view->tableViewHeightForRowAtIndexPath(table, {0, 0}), 80);
    EXPECT_GT(view->tableViewHeightForRowAtIndexPath(table, {0, 1}), 45);
    auto comment = std::dynamic_pointer_cast<NQCommentCell>(view->tableViewCellForRowAtIndexPath(table, {0, 1}));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->titleLabel()->text(), "好看");
    EXPECT_EQ(comment->subTitleLabel()->text(), "杭州网友   昨天") << "a city's viewer when the user has no name";
    // After the refresh the content view serves as the table's header, so it scrolls with the
    // comments.
    view->refreshMultViewScreenView();
    EXPECT_EQ(table->tableHeaderView(), view->contentView());
}

} // namespace
