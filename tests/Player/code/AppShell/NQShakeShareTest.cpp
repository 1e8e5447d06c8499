// Shake share against the demo service: a shake while a video plays shares it, otherwise it asks for a shared
// video and offers to play it; the position is (0, 0) unless the user allowed location and is never logged.

#include "Player/code/AppShell/NQShakeShare.h"

#include "Player/code/AppShell/NQShakeWindow.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Utility/DeviceManager.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "demo/src/ShakeRoutes.h"
#include "platform/foundation/Log.h"
#include "platform/sdk/LocationManager.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TestDriver.h"
#include "service/NQApiClient.h"
#include "service/URLModule.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"
#include "ui/NQAlertView.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <string>
#include <vector>

namespace {

using appshelltest::AppShellHarness;

class ShakeShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ViewControllerNavManager::resetTargets();
        ViewControllerNavManager::targets().playMovie = [this](int type, const std::string& albumId,
                                                               const std::string& vid, int offset, const std::string&,
                                                               int playFrom) {
            played.push_back(std::to_string(type) + " " + albumId + " " + vid + " " + std::to_string(offset) + " " +
                             std::to_string(playFrom));
        };
        // The device knows where it is; whether the shake may send it is the user's permission.
        location->position = sdk::Coordinate{31.25, 121.5};
        location->servicesEnabled = allowLocation();
        delegate = harness.launch();
        tabBar = delegate->rootViewController();
        ASSERT_TRUE(tabBar);
        // The home page starts the feature after the boot screen (the launch switched it on); started once.
        tabBar->locationUpdating();
        share = tabBar->shakeShare();
        ASSERT_TRUE(share && share->isStarted());
        // The shake's hosts also carry the launch's requests; a slow machine may still be answering them.
        ASSERT_TRUE(harness.waitFor(
            [] { return nothingInFlight(URLModule::kShakeShare) && nothingInFlight(URLModule::kShakeReceive); }));
    }
    virtual bool allowLocation() const { return false; }
    void TearDown() override {
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        ViewControllerNavManager::resetTargets();
    }

    void shake() {
        ui::TestDriver driver(delegate->window());
        driver.shake();
    }
    static void post(const char* name, const ns::Value& object = {}) {
        ns::NotificationCenter::shared()->post(name, nullptr, object);
    }
    static bool nothingInFlight(int module) {
        return NQApiClient::sharedClientWithUrlModule(module)->operations().empty();
    }
    // Until the service received `count` shake requests and their answers were handled.
    bool waitForRequests(std::size_t count) {
        return harness.waitFor([count] {
            return demo::ShakeRoutes::received().size() >= count && nothingInFlight(URLModule::kShakeShare) &&
                   nothingInFlight(URLModule::kShakeReceive);
        });
    }
    static std::shared_ptr<ui::AlertView> topAlert() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    std::shared_ptr<sdk::LocationSettings> location = std::make_shared<sdk::LocationSettings>();
    ns::ScopedOverride<sdk::LocationSettings> locationScope{location};
    AppShellHarness harness;
    std::shared_ptr<QiroZazeClientAppDelegate> delegate;
    std::shared_ptr<NQShakeShare> share;
    std::shared_ptr<NQTabBarController> tabBar;
    std::vector<std::string> played;
};

TEST_F(ShakeShareTest, AShakeWhilePlayingSharesThePlayingVideo) {
    // What the play process writes on every progress tick.
    post(kMoviePlayerDidPlayNotification, ns::Value::arrayOf({"100001", "200001", "1", "12.500000"}));
    EXPECT_TRUE(share->isPlaying());

    shake();
    ASSERT_TRUE(waitForRequests(1));
    const auto received = demo::ShakeRoutes::received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].act, "add");
    const std::map<std::string, std::string> expected = {
        {"aid", "100001"},         {"vid", "200001"}, {"uuid", DeviceManager::getDeviceUUID()},
        {"playtime", "12.500000"}, {"vtype", "1"},    {"longitude", "0.000000"},
        {"latitude", "0.000000"}};
    EXPECT_EQ(received[0].fields, expected);
    harness.clock.runUntilIdle();
    EXPECT_FALSE(topAlert());

    // The player finished: a shake asks for a shared video instead.
    post(kMoviePlayerDidFinishNotification);
    EXPECT_FALSE(share->isPlaying());
    EXPECT_EQ(share->movieInfoArray(), ns::Value::arrayOf({"", "", "", ""}));
    shake();
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(demo::ShakeRoutes::received()[1].act, "get");
}

// Not playing: the service's shared video comes back, the prompt offers it and "去看看" plays it (play-from 8).
TEST_F(ShakeShareTest, AShakeOtherwiseReceivesAVideoAndThePromptPlaysIt) {
    shake();
    ASSERT_TRUE(harness.waitFor([] { return topAlert() != nullptr; }));
    const auto received = demo::ShakeRoutes::received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].act, "get");
    const std::map<std::string, std::string> expected = {
        {"uuid", DeviceManager::getDeviceUUID()}, {"longitude", "0.000000"}, {"latitude", "0.000000"}};
    EXPECT_EQ(received[0].fields, expected);

    auto alert = topAlert();
    EXPECT_EQ(alert, std::static_pointer_cast<ui::AlertView>(share->alertView()));
    EXPECT_EQ(alert->title(), "摇一摇");
    EXPECT_EQ(alert->message(), "接收到神秘用户分享的视频，是否播放？");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "不理他");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), "去看看");

    // While the prompt is up nothing is sent (it counts as a shown alert), and no second prompt comes.
    shake();
    EXPECT_TRUE(nothingInFlight(URLModule::kShakeReceive));
    harness.clock.runUntilIdle();
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);

    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(alert->firstOtherButtonIndex()));
    // The app-wide entry leaves the start to the play history (-1).
    EXPECT_EQ(played, (std::vector<std::string>{"1 100001 200001 -1 8"}));
    EXPECT_FALSE(share->alertView());
    EXPECT_FALSE(topAlert());
}

// An answer that arrives while a video plays is dropped; "不理他" plays nothing; shared entries whose ids are
// blank or not plain identifiers play nothing, and the prompt still goes.
TEST_F(ShakeShareTest, OnlyAnAcceptedPlainEntryPlays) {
    // The service holds its answers to shakes until the video plays: the shake runs the loop, so a quick answer
    // would otherwise arrive before.
    std::promise<void> playing;
    harness.service.addRoute(
        "GET", R"(/android/dynamic\.php)",
        [played = playing.get_future().share()](const demo::Request& request, demo::Response& response) {
            if (request.param("ctl") == "shake" && request.param("act") == "get") {
                played.wait();
            }
            response.passOn = true;
        });
    shake();
    post(kMoviePlayerDidPlayNotification, ns::Value::arrayOf({"100002", "200002", "1", "3.000000"}));
    playing.set_value();
    ASSERT_TRUE(waitForRequests(1));
    harness.clock.runUntilIdle();
    EXPECT_FALSE(topAlert()) << (topAlert() ? topAlert()->title() + " / " + topAlert()->message() : "");
    EXPECT_TRUE(share->shakeBodyArray().empty());
    post(kMoviePlayerDidFinishNotification);

    struct Case {
        std::string aid, vid; // URL-encoded, as another device shares them
        bool accept;
    };
    const std::vector<Case> cases = {
        {"100001", "200001", false},     {"", "200001", true}, {"100001", "%20", true}, {"1%26tk%3Dx", "200001", true},
        {"100001", "..%2F200001", true},
    };
    httplib::Client other(harness.service.baseURL());
    // Generous: on a loaded machine the service may take seconds to answer another device.
    other.set_connection_timeout(30);
    other.set_read_timeout(30);
    std::size_t requests = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aid + " " + c.vid);
        ASSERT_TRUE(other.Get("/android/dynamic.php?mod=minfo&ctl=shake&act=add&uuid=another-device&vtype=1&aid=" +
                              c.aid + "&vid=" + c.vid));
        requests += 2;
        shake();
        ASSERT_TRUE(harness.waitFor([] { return topAlert() != nullptr; }));
        ASSERT_EQ(demo::ShakeRoutes::received().size(), requests);
        auto alert = topAlert();
        ASSERT_TRUE(
            ui::AlertView::tapButtonOfTopAlert(c.accept ? alert->firstOtherButtonIndex() : alert->cancelButtonIndex()));
        EXPECT_FALSE(share->alertView());
        EXPECT_FALSE(topAlert());
    }
    EXPECT_TRUE(played.empty());
}

// Without the feature, a network, four strings of the playing video, or while an alert shows, nothing is sent.
TEST_F(ShakeShareTest, NothingIsSentWhenTheShakeMayNotRun) {
    SettingManager::saveBoolValueToUserDefaultsForKey(false, SettingManager::kShakeConfigedKey);
    auto off = std::make_shared<NQShakeShare>();
    off->locationUpdating();
    EXPECT_FALSE(off->isStarted());
    EXPECT_FALSE(off->locationManager());
    post(kMoviePlayerDidPlayNotification, ns::Value::arrayOf({"1", "2", "1", "0.000000"}));
    EXPECT_FALSE(off->isPlaying()); // the player notifications are not observed either
    post(kMoviePlayerDidFinishNotification);
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kShakeConfigedKey);

    harness.reachability->setFlags(net::FakeReachability::kNone);
    harness.clock.runUntilIdle();
    shake();
    EXPECT_TRUE(nothingInFlight(URLModule::kShakeReceive));
    harness.reachability->setFlags(net::FakeReachability::kWifi);
    harness.clock.runUntilIdle();

    for (const ns::Value& record :
         {ns::Value(), ns::Value::arrayOf({"1", "2", "1"}), ns::Value::arrayOf({"1", "2", "1", 0})}) {
        SCOPED_TRACE(record.description());
        post(kMoviePlayerDidPlayNotification, record);
        shake();
        EXPECT_TRUE(nothingInFlight(URLModule::kShakeShare));
    }
    post(kMoviePlayerDidFinishNotification);

    auto other = std::make_shared<NQAlertView>("提示", "别的提示", std::weak_ptr<ui::AlertViewDelegate>(),
                                               std::optional<std::string>("确定"), std::vector<std::string>{});
    other->show();
    ASSERT_TRUE(delegate->isAlertVisible());
    shake();
    EXPECT_TRUE(nothingInFlight(URLModule::kShakeReceive));
    other->dismissWithClickedButtonIndexAnimated(other->cancelButtonIndex(), false);
    harness.clock.runUntilIdle();
    EXPECT_TRUE(demo::ShakeRoutes::received().empty());
}

// A shake share that goes while its prompt is up takes the prompt with it, as if cancelled, and plays nothing.
TEST_F(ShakeShareTest, APromptGoesWithItsShare) {
    auto second = std::make_shared<NQShakeShare>();
    second->locationUpdating();
    shake(); // both the tab bar's share and this one ask
    ASSERT_TRUE(harness.waitFor([&] { return share->alertView() && second->alertView(); }));
    std::weak_ptr<NQAlertView> prompt = second->alertView();
    second.reset();
    EXPECT_FALSE(prompt.lock() && prompt.lock()->isVisible());
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(played.empty());
}

class ShakeShareWithLocationTest : public ShakeShareTest {
protected:
    bool allowLocation() const override { return true; }
};

// Allowed, the position goes with the shake (the other cases above send 0.000000 while the device knows where it
// is); no log line carries it or the device id.
TEST_F(ShakeShareWithLocationTest, ThePositionIsSentOnlyWhenAllowedAndNeverLogged) {
    std::vector<std::string> lines;
    const auto threshold = ns::log::threshold();
    ns::log::setThreshold(ns::log::Level::Debug);
    ns::log::setSink([&lines](ns::log::Level, const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(share->locationManager()->isUpdating());
    EXPECT_EQ(share->locationManager()->distanceFilter(), 10);

    post(kMoviePlayerDidPlayNotification, ns::Value::arrayOf({"100001", "200001", "1", "1.000000"}));
    shake();
    ASSERT_TRUE(waitForRequests(1));
    post(kMoviePlayerDidFinishNotification);
    shake();
    ASSERT_TRUE(harness.waitFor([] { return topAlert() != nullptr; }));
    ns::log::setSink(nullptr);
    ns::log::setThreshold(threshold);

    const auto received = demo::ShakeRoutes::received();
    ASSERT_EQ(received.size(), 2u);
    for (const auto& r : received) {
        EXPECT_EQ(r.fields.at("longitude"), "121.500000");
        EXPECT_EQ(r.fields.at("latitude"), "31.250000");
    }
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("121.5"), std::string::npos) << line;
        EXPECT_EQ(line.find("31.25"), std::string::npos) << line;
        EXPECT_EQ(line.find(DeviceManager::getDeviceUUID()), std::string::npos) << line;
    }
}

} // namespace
