// The live page against the demo's live channels: the list, the bill and its refresh on the manual clock, the
// play through the signed dispatch into the page's own movie player, channel switches, full screen, the one retry
// and the dead channel's failure view, with the play stages the statistics receive.
#include "Player/code/Live/NQLiveViewController.h"

#include "Player/code/Live/NQLiveCell.h"
#include "Utility/AlertTexts.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "demo/src/LiveRoutes.h"
#include "demo/src/PosterRoutes.h"
#include "demo/src/StatisticsCollector.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Toolbar.h"
#include "service/ImageCacheManager.h"
#include "service/NQDataModelEngine.h"
#include "tests/advertising/AdServerOnLoopback.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/HeldAnswers.h"
#include "tests/support/TestWindow.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQDoubleTapView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQVolumeBar.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using testsupport::HeldAnswers;

class LivePageTest : public servicetest::DemoServiceTest {
protected:
    void SetUp() override {
        DemoServiceTest::SetUp();
        demo::LiveRoutes::install(service, env->config->salt("liveStream"));
        demo::StatisticsCollector::install(service);
        service.addRoute(
            "GET", "/posters/.*",
            [tiny = demo::PosterRoutes::posterPNG("t", "", 4, 4)](const demo::Request&, demo::Response& response) {
                response.body = tiny;
                response.contentType = "image/png";
            });
        reachability->setFlags(net::ReachabilityReachable);
        NQDataModelEngine::setErrorLogWriter([](const std::string&) {});
        media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}});
        finished = ns::NotificationCenter::shared()->addObserver(kMoviePlayerDidFinishNotification, nullptr,
                                                                 [this](const ns::Notification&) { ++releases; });
    }
    void TearDown() override {
        if (page) {
            page->viewWillDisappear(false);
        }
        page.reset();
        window.reset();
        media::MoviePlayerController::setPlayerOptions({});
        media::MoviePlayerController::waitForShutdowns(10);
        NQDataModelEngine::setErrorLogWriter({});
        DemoServiceTest::TearDown();
    }

    void showPage() {
        page = ns::make<NQLiveViewController>();
        window->addSubview(page->view());
        page->viewWillAppear(false);
    }
    // The channel plays: its player's view is on the page.
    bool waitForPlaying(const std::string& code) {
        return waitFor([&] {
            return page->moviePlayer() && page->moviePlayer()->view()->superview() && page->currChannel() &&
                   page->currChannel()->code == code;
        });
    }
    void choose(int row) { page->matrixViewDidSelectCellAtIndexPath(page->liveMatrixView().get(), {0, row}); }
    // A finger on a channel of the strip, which shows its first channels (once its scrolling has settled).
    void touchChannel(int row) {
        clock.advance(1);
        const ui::Rect strip = page->liveMatrixView()->frame();
        driver.tap(driver.windowPoint(*page->view(),
                                      {strip.origin.x + (row + 0.5) * 130, strip.origin.y + strip.size.height / 2}));
    }
    // The movie players' views on the page.
    std::size_t playerViews() const {
        std::size_t count = 0;
        for (const auto& view : page->view()->subviews()) {
            count += view->className() == "MPMovieView" ? 1 : 0;
        }
        return count;
    }
    // Requests of the API naming `act` (in the query or as a path segment).
    std::size_t requestsOf(const std::string& act) const {
        std::size_t count = 0;
        for (const auto& request : service.requestLog()) {
            bool named = request.path.find("/act/" + act + "/") != std::string::npos;
            for (const auto& [key, value] : request.params) {
                named = named || (key == "act" && value == act) || (key == "ctl" && value == act);
            }
            count += named;
        }
        return count;
    }
    // The play stages received for a stream, in arrival order ("ac:ry" each).
    std::vector<std::string> stagesOf(const std::string& pid) {
        std::vector<std::string> stages;
        for (const auto& record : demo::StatisticsCollector::received()) {
            if (record.flag == "pl" && record.params.count("pid") && record.params.at("pid") == pid) {
                stages.push_back(record.params.at("ac") + ":" + record.params.at("ry"));
            }
        }
        return stages;
    }
    bool waitForStages(const std::string& pid, std::size_t count, int looks = 2000) {
        for (int i = 0; i < looks && stagesOf(pid).size() < count; ++i) {
            ns::RunLoop::main().runUntil([] { return false; }, 0.01);
        }
        return stagesOf(pid).size() >= count;
    }

    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<NQLiveViewController> page;
    ns::Subscription finished;
    int releases = 0;
};

TEST_F(LivePageTest, PlaysTheFirstChannelThenEachChosenOne) {
    showPage();
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    EXPECT_EQ(page->liveChannelList()->data.size(), static_cast<std::size_t>(demo::LiveRoutes::kChannelCount));
    ASSERT_TRUE(page->liveBill());
    EXPECT_EQ(page->playingIndex(), page->liveBill()->getCurrentPlayingIndex());
    EXPECT_FALSE(page->resolutionButton()->isHidden());
    EXPECT_TRUE(page->tapView()->isUserInteractionEnabled());
    EXPECT_TRUE(page->playButton()->isEnabled());
    EXPECT_EQ(page->playUrls().size(), 2u);
    EXPECT_NE(page->ddUrl().find("&key="), std::string::npos);
    ASSERT_TRUE(waitForStages("zj01", 4));
    EXPECT_EQ(stagesOf("zj01"), (std::vector<std::string>{"init:0", "gslb:0", "cload:0", "play:0"}));

    // The selected cell is the only highlighted one.
    auto cell = std::dynamic_pointer_cast<NQLiveCell>(page->liveMatrixView()->matrixCellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->highlightImageView()->isHidden());

    // Paused by the user, then another channel: it plays, the pause forgotten.
    page->play(page->playButton().get());
    EXPECT_TRUE(page->playButton()->isSelected());
    const int before = releases;
    choose(3);
    EXPECT_EQ(releases, before + 1);
    EXPECT_FALSE(page->moviePlayer());
    ASSERT_TRUE(waitForPlaying("ZJTV4"));
    EXPECT_FALSE(page->playButton()->isSelected());
    EXPECT_EQ(page->selectedIndex(), 3);
    // No time passed on the manual clock, so the stop sends no heartbeat, only the end.
    ASSERT_TRUE(waitForStages("zj01", 5));
    EXPECT_EQ(stagesOf("zj01").back(), "end:0");

    // The channel chosen again changes nothing; the alternative stream plays where the main one is blank.
    const std::size_t bills = requestsOf("liveepg");
    choose(3);
    EXPECT_EQ(requestsOf("liveepg"), bills);
    choose(2);
    ASSERT_TRUE(waitForPlaying("ZJTV3"));
    EXPECT_NE(page->ddUrl().find("zj03-350"), std::string::npos);
}

// Another channel chosen while the information of the one before is on its way: only the chosen one plays, in one
// player view, under its own highlight.
TEST_F(LivePageTest, AChannelChosenWhileTheOneBeforeIsStillLoadingIsTheOnlyOneThatPlays) {
    HeldAnswers held;
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [hold = held.holder()](const demo::Request& request, demo::Response& response) {
                         if (request.target.find("channelInfo") != std::string::npos &&
                             request.target.find("ZJTV1") != std::string::npos) {
                             hold(request);
                         }
                         response.passOn = true;
                     });
    showPage();
    ASSERT_TRUE(waitFor([&] { return held.targets().size() == 1; }));
    touchChannel(3);
    EXPECT_EQ(page->selectedIndex(), 3);
    ASSERT_TRUE(waitForPlaying("ZJTV4"));
    held.release(); // the first channel's answer comes now, too late
    waitFor([] { return false; }, 0.5);
    EXPECT_EQ(page->currChannel()->code, "ZJTV4");
    EXPECT_NE(page->ddUrl().find("zj04"), std::string::npos);
    EXPECT_EQ(playerViews(), 1u);

    // A second resolution of the playing channel replaces its player rather than adding one.
    const int before = releases;
    page->parseLiveUrl();
    ASSERT_TRUE(waitFor(
        [&] { return releases == before + 1 && page->moviePlayer() && page->moviePlayer()->view()->superview(); }));
    EXPECT_EQ(playerViews(), 1u);
}

// The first bill of a channel failing (a 500) leaves no loading view for good: the failure view, whose
// 重新加载 starts again and plays the channel.
TEST_F(LivePageTest, AFailedFirstBillShowsTheFailureViewAndItsReloadPlays) {
    std::atomic<int> failures{1};
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [&failures](const demo::Request& request, demo::Response& response) {
                         if (request.target.find("liveepg") != std::string::npos && failures.fetch_sub(1) > 0) {
                             response.status = 500;
                             response.body = "<html>Internal Server Error</html>";
                             return;
                         }
                         response.passOn = true;
                     });
    showPage();
    ASSERT_TRUE(waitFor([&] { return page->viewRequestFail() && !page->viewRequestFail()->isHidden(); }));
    EXPECT_FALSE(page->ltloadingView() && page->ltloadingView()->superview());
    EXPECT_FALSE(page->moviePlayer());
    EXPECT_EQ(requestsOf("channelInfo"), 0u);
    EXPECT_EQ(page->reloadBtn()->titleForState(ui::ControlStateNormal), AlertTexts::kReloadText);

    driver.tap(*page->reloadBtn());
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    EXPECT_TRUE(page->viewRequestFail()->isHidden());

    // A refresh that fails later keeps the channel playing and the bill shown.
    failures = 1;
    const std::size_t bills = requestsOf("liveepg");
    clock.advance(NQLiveViewController::kBillRefreshSeconds);
    ASSERT_TRUE(waitFor([&] { return requestsOf("liveepg") == bills + 1; }));
    waitFor([] { return false; }, 0.3);
    EXPECT_TRUE(page->viewRequestFail()->isHidden());
    EXPECT_TRUE(page->moviePlayer());
    EXPECT_TRUE(page->liveBill());
}

TEST_F(LivePageTest, TheBillRefreshesEveryMinuteOutsideFullScreen) {
    // Half a minute before the next half-hour programme.
    const double midnight = ns::Calendar::startOfDay(ns::Date::now()).timeIntervalSince1970();
    clock.clock().setWallTime(midnight + 5 * 3600 + 29 * 60 + 30);
    showPage();
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    EXPECT_EQ(page->playingIndex(), 10);
    const std::size_t bills = requestsOf("liveepg");

    clock.advance(NQLiveViewController::kBillRefreshSeconds);
    ASSERT_TRUE(waitFor([&] { return page->playingIndex() == 11; }));
    EXPECT_EQ(requestsOf("liveepg"), bills + 1);

    // Full screen: the player fills the screen, the title names the programme, the bill rests.
    page->resolutionAction(nullptr);
    clock.advance(0.5);
    EXPECT_TRUE(page->isFullScreen());
    EXPECT_EQ(page->moviePlayer()->view()->frame(), ui::Rect(0, 0, 1024, 768));
    EXPECT_EQ(page->bottomControlView()->alpha(), 1);
    EXPECT_FALSE(page->billTimer());
    EXPECT_EQ(page->lblTitle()->text(),
              std::string(NQLiveViewController::kNowPlayingFormat) + demo::LiveRoutes::programmeName(0, 11));
    EXPECT_FALSE(page->lblTitle()->isHidden());
    clock.advance(3 * NQLiveViewController::kBillRefreshSeconds);
    EXPECT_EQ(requestsOf("liveepg"), bills + 1);

    page->back(nullptr);
    clock.advance(0.5);
    EXPECT_FALSE(page->isFullScreen());
    EXPECT_EQ(page->moviePlayer()->view()->frame(), ui::Rect(90, 44, 844, 435));
    EXPECT_EQ(page->lblTitle()->text(), NQLiveViewController::kTitle);
    EXPECT_TRUE(page->billTimer());
    clock.advance(NQLiveViewController::kBillRefreshSeconds);
    ASSERT_TRUE(waitFor([&] { return requestsOf("liveepg") == bills + 2; }));
}

TEST_F(LivePageTest, TheDeadChannelEndsInTheFailureViewAfterBothNodes) {
    page = ns::make<NQLiveViewController>();
    page->setCurrentCodeEnterType(demo::LiveRoutes::kDeadChannelCode, 2);
    window->addSubview(page->view());
    page->viewWillAppear(false);
    ASSERT_TRUE(waitFor([&] { return page->viewRequestFail() && !page->viewRequestFail()->isHidden(); }, 60));
    EXPECT_EQ(page->currChannel()->code, demo::LiveRoutes::kDeadChannelCode);
    EXPECT_FALSE(page->moviePlayer());
    EXPECT_TRUE(page->playUrls().empty());
    EXPECT_FALSE(page->ltloadingView() && page->ltloadingView()->superview());

    // Another channel plays, and the failure view goes.
    choose(0);
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    EXPECT_TRUE(page->viewRequestFail()->isHidden());
}

TEST_F(LivePageTest, AnExpiredDispatchIsRetriedOnceWithFreshChannelInformation) {
    service.setFault("/live/dispatch/zj02", demo::Fault{.status = 424, .count = 1});
    page = ns::make<NQLiveViewController>();
    page->setCurrentCodeEnterType("ZJTV2", 2);
    window->addSubview(page->view());
    page->viewWillAppear(false);
    ASSERT_TRUE(waitForPlaying("ZJTV2"));
    EXPECT_EQ(page->retryPlayCount(), 1);
    EXPECT_EQ(requestsOf("channelInfo"), 2u); // the information, and again after the refusal
    ASSERT_TRUE(waitForStages("zj02", 5));
    EXPECT_EQ(stagesOf("zj02"), (std::vector<std::string>{"init:0", "gslb:0", "gslb:0", "cload:1", "play:1"}));

    // Twice refused: the failure view.
    page->viewWillDisappear(false);
    service.setFault("/live/dispatch/zj02", demo::Fault{.status = 424, .count = 2});
    page->viewWillAppear(false);
    ASSERT_TRUE(waitFor([&] { return !page->viewRequestFail()->isHidden(); }));
    EXPECT_FALSE(page->moviePlayer());
}

TEST_F(LivePageTest, AnUnknownCodeOpensTheFirstChannelAndNoNetworkShowsTheFailureView) {
    page = ns::make<NQLiveViewController>();
    page->setCurrentCodeEnterType("NOSUCH", 2);
    window->addSubview(page->view());
    page->viewWillAppear(false);
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    EXPECT_EQ(page->selectedIndex(), 0);

    // Leaving keeps the channel and its bill; coming back without a network shows the failure view.
    page->viewWillDisappear(false);
    EXPECT_FALSE(page->moviePlayer());
    EXPECT_TRUE(page->billIsReady());
    EXPECT_EQ(page->enterLiveType(), 1);
    reachability->setFlags(net::FakeReachability::kNone);
    page->viewWillAppear(false);
    EXPECT_FALSE(page->viewRequestFail()->isHidden());
    reachability->setFlags(net::ReachabilityReachable);
    page->viewWillDisappear(false);
    page->viewWillAppear(false);
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
}

TEST_F(LivePageTest, TheFrontAdPlaysFirstAndTheChannelAfterIt) {
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kAdvertiseConfigedKey);
    adtest::AdServerOnLoopback ads;
    ads.install(service);
    ImageCacheManager::initCacheDirectory(); // the ad pictures' cache, as the launch makes it
    demo::PosterRoutes::install(service);
    ads.setAds(adtest::AdServerOnLoopback::kFront, {{service.url("/posters/ad.png?w=64&h=32"), 5}});
    showPage();
    ASSERT_TRUE(waitFor([&] { return page->adViewLiving() != nullptr; }));
    EXPECT_TRUE(page->playUrls().empty()); // nothing resolved while the ad runs
    auto manager = NQAdvertiseManager::sharedManager();
    auto ad = manager->getAdViewWithType(NQLiveViewController::kLiveFrontAdType);
    ASSERT_EQ(page->adViewLiving(), ad);
    const auto client = ad->adData()->clientInfo();
    ASSERT_TRUE(client);
    EXPECT_NE(client->streamURL.find("&key="), std::string::npos);
    EXPECT_EQ(client->userPlayVideoId, page->getPlayUUID());
    EXPECT_EQ(ad->adstatisticsDict().text("livecode"), "ZJTV1");
    EXPECT_EQ(ad->frame(), ui::Rect(0, 64, 1024, 654));
    EXPECT_EQ(ad->superview(), page->view());
    EXPECT_EQ(ad->adstatisticsExtraInfo(), (std::vector<std::string>{"ZJTV1", "-"}));
    EXPECT_FALSE(page->lblTitle()->isHidden()); // the title alone while the ad runs
    EXPECT_TRUE(page->btnBack()->isHidden());

    ad->onCloseByHand();
    EXPECT_FALSE(page->adViewLiving());
    EXPECT_FALSE(ad->superview());
    EXPECT_TRUE(page->lblTitle()->isHidden());
    ASSERT_TRUE(waitForPlaying("ZJTV1"));

    // An ad server that answers no ad ends the ad at once, and the channel plays.
    page->viewWillDisappear(false);
    ads.setAds(adtest::AdServerOnLoopback::kFront, {});
    page->viewWillAppear(false);
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    EXPECT_FALSE(page->adViewLiving());
    SettingManager::saveBoolValueToUserDefaultsForKey(false, SettingManager::kAdvertiseConfigedKey);
}

// A front ad whose video never loads holds the channel for the ad's time limit at most; its address goes out as
// the ad answer gives it.
TEST_F(LivePageTest, AFrontAdWhoseVideoNeverLoadsGivesWayToTheChannel) {
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kAdvertiseConfigedKey);
    adtest::AdServerOnLoopback ads;
    ads.install(service);
    HeldAnswers held;
    held.catchRoute(service, "GET", "/adclip/.*");
    ads.setAds(adtest::AdServerOnLoopback::kFront, {{service.url("/adclip/never.m3u8?c=1"), 15}});
    showPage();
    ASSERT_TRUE(waitFor([&] { return !held.targets().empty(); }));
    EXPECT_EQ(held.targets().front(), "/adclip/never.m3u8?c=1");
    clock.advance(NQAdView::kFrontAdLimitSeconds - 1);
    waitFor([] { return false; }, 0.3);
    EXPECT_FALSE(page->moviePlayer()); // still the ad's time
    clock.advance(1);
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    EXPECT_FALSE(page->adViewLiving());
    held.release();
    SettingManager::saveBoolValueToUserDefaultsForKey(false, SettingManager::kAdvertiseConfigedKey);
}

TEST_F(LivePageTest, TapsAndTheVolumeControls) {
    showPage();
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    // A single tap in normal mode enters full screen; two in full screen hide, then show the panel and the bar.
    page->singleTap(page->tapView().get());
    clock.advance(0.5);
    ASSERT_TRUE(page->isFullScreen());
    auto app = ui::Application::shared();
    page->singleTap(page->tapView().get());
    EXPECT_TRUE(page->bottomControlView()->isHidden());
    EXPECT_TRUE(page->topBar()->isHidden());
    EXPECT_TRUE(app->isStatusBarHidden());
    page->singleTap(page->tapView().get());
    EXPECT_FALSE(page->bottomControlView()->isHidden());
    EXPECT_FALSE(page->topBar()->isHidden());
    EXPECT_FALSE(app->isStatusBarHidden());
    page->doubleTap(page->tapView().get());
    clock.advance(0.5);
    EXPECT_FALSE(page->isFullScreen());

    // Volume: the mute button remembers, the bar unmutes; the icon follows the level.
    auto music = media::MusicPlayerController::applicationMusicPlayer();
    music->setVolume(0.7);
    page->changeVolumeButtonClicked(page->changeVolumeButton().get());
    EXPECT_TRUE(page->changeVolumeButton()->isSelected());
    EXPECT_EQ(music->volume(), 0);
    page->changeVolumeButtonClicked(page->changeVolumeButton().get());
    EXPECT_DOUBLE_EQ(music->volume(), 0.7);
    page->changeVolumeButtonClicked(page->changeVolumeButton().get());
    page->volumeBar()->setVolume(0.3f);
    page->changeVolumeWithPoint(page->volumeBar().get(), {});
    EXPECT_FALSE(page->changeVolumeButton()->isSelected());
    EXPECT_NEAR(music->volume(), 0.3, 1e-6);
    for (const auto& [volume, picture] : std::vector<std::pair<double, const char*>>{
             {0.3, "mp_volume1.png"}, {0.5, "mp_volume2.png"}, {0.7, "mp_volume3.png"}}) {
        music->setVolume(volume);
        page->changeVolumeImage();
        EXPECT_EQ(page->changeVolumeButton()->backgroundImageForState(ui::ControlStateNormal),
                  ui::Image::imageNamed(picture))
            << volume;
    }
}

TEST_F(LivePageTest, HeartbeatsTheCellularAlertAndAResolverThatCannotStart) {
    showPage();
    ASSERT_TRUE(waitForPlaying("ZJTV1"));
    ASSERT_TRUE(waitForStages("zj01", 4));
    // The play plays on the manual clock only as the clock moves: the first heartbeat after 15 counted seconds.
    clock.advance(16);
    ASSERT_TRUE(waitForStages("zj01", 5));
    EXPECT_EQ(stagesOf("zj01").back(), "time:0");
    EXPECT_EQ(page->dcTimeStageUploadTimes(), 1);

    // Off Wi-Fi outside review mode: the alert once; its dismissal outside full screen leaves the mode alone.
    reachability->setFlags(net::FakeReachability::kCellular);
    ns::NotificationCenter::shared()->post(kNetworkReachabilityChangedNotification);
    ASSERT_TRUE(page->alertNetwork());
    EXPECT_EQ(page->alertNetwork()->message(), NQLiveViewController::kNetworkAlertMessage);
    const auto alert = page->alertNetwork();
    ns::NotificationCenter::shared()->post(kNetworkReachabilityChangedNotification);
    EXPECT_EQ(page->alertNetwork(), alert);
    page->alertViewDidDismissWithButtonIndex(*alert, 0);
    EXPECT_FALSE(page->alertNetwork());
    EXPECT_FALSE(page->isFullScreen());
    EXPECT_TRUE(page->moviePlayer());

    // No network just as the address is to be resolved: the failure view, not a loading view for good.
    reachability->setFlags(net::FakeReachability::kNone);
    page->parseLiveUrl();
    EXPECT_FALSE(page->viewRequestFail()->isHidden());
    EXPECT_FALSE(page->ltloadingView() && page->ltloadingView()->superview());
}

TEST_F(LivePageTest, AnUnseenPageEndsNoPlayWhenThePlayerScreenShows) {
    // The tab bar makes its live page at launch; the player screen shown later finds it never shown.
    page = ns::make<NQLiveViewController>();
    window->addSubview(page->view());
    clock.advance(30);
    ns::NotificationCenter::shared()->post(kNQViewShowDisApperByPlayingNotification, nullptr, ns::Value(true));
    EXPECT_TRUE(page->isMoviePlayerShowing());
    EXPECT_EQ(releases, 0);
    EXPECT_FALSE(waitForStages("", 1, 100));
}

TEST(LiveSpeedTest, TheSpeedOfTheLastAccessEvent) {
    auto log = [](double bitrate, double ahead) {
        media::MovieAccessLog access;
        access.events.push_back({"first", 1e6, 4, 0});
        access.events.push_back({"last", bitrate, ahead, 0});
        return access;
    };
    struct Case {
        std::optional<media::MovieAccessLog> log;
        bool connected;
        const char* text;
    } cases[] = {
        {std::nullopt, true, "0KB/S"},    {media::MovieAccessLog(), true, "0KB/S"},
        {log(409600, 2), true, "50KB/S"}, {log(409600, 2), false, "0KB/S"},
        {log(409600, 0), true, "0KB/S"},  {log(819, 2), true, "0KB/S"}, // just under 0.1 KB/s
        {log(8192, 2), true, "1KB/S"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NQLiveViewController::speedTextOfAccessLog(c.log ? &*c.log : nullptr, c.connected), c.text);
    }
}

} // namespace
