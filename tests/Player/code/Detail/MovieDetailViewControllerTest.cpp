// The detail pop-up and its page flow against the demo service on loopback: the requests an opening makes and
// their order, the play record that picks the start page (local history, cloud record, neither), paging, a
// single video, related videos, the error states and a close during each request.
#include "Player/code/Detail/MovieDetailViewController.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "Player/code/Detail/Cells/NQPlayCell.h"
#include "Player/code/Detail/Cells/RecommendModel.h"
#include "Player/code/Detail/NQAlbumTableCell.h"
#include "Player/code/Detail/NQDownloadCell.h"
#include "Player/code/Detail/NQMovieDownloadButton.h"
#include "Player/code/Detail/NQPageSelectCell.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayProcess/History/NQCloudRecordModel.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/AlertTexts.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/HistoryCommand.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "Utility/TVUpdatePush.h"
#include "WeiBo/NQShareCell.h"
#include "WeiBo/NQWeiboComposerView.h"
#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/ShareLoginHost.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "advertising/NQAdViewDetailBanner.h"
#include "advertising/NQAdvertiseManager.h"
#include "demo/src/DemoAnswers.h"
#include "demo/src/DetailRoutes.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/URL.h"
#include "platform/network/FakeReachability.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/SocialStandIns.h"
#include "platform/sdk/SocialWeb.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TableViewController.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "service/ImageCacheManager.h"
#include "service/MovieDetailModel.h"
#include "service/NQApiClient.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "tests/advertising/AdServerOnLoopback.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/Snapshot.h"
#include "ui/NQAlertView.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQTableView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr double kIoCap = 20; // real seconds; only reached when something is broken

class WindowDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }
    std::shared_ptr<ui::Window> window_;
};

class DetailPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        const auto resolver = [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); };
        demo::addModuleRoutes(service, resolver);
        config = std::make_unique<ns::ScopedOverride<ServiceConfiguration>>(
            ServiceConfiguration::forDemoService(service.baseURL()));
        demo::PlayRoutes::install(
            service, {(*config)->salt("streamFile"), (*config)->salt("liveStream"), (*config)->salt("voucher")});
        NQApiClient::resetSharedClients();
        AlertTexts::install(NQAlertMsgManager::getNQLocalAlertMsgByAlertID, {});
        NQDataModelEngine::setErrorLogWriter([](const std::string&) {});
        app->setDelegate(delegate);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        delegate->window_ = window;
        ViewControllerNavManager::resetTargets();
        NQPopMovieDetailView::installNavigationEntries();
        ViewControllerNavManager::targets().playMovie = [this](int type, const std::string& album,
                                                               const std::string& vid, int, const std::string& title,
                                                               int from) {
            played.push_back(std::to_string(type) + " " + album + " " + vid + " " + title + " " + std::to_string(from));
        };
    }
    void TearDown() override {
        if (popUp->superview()) {
            popUp->close(false);
        }
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
        ns::RunLoop::main().runUntilIdle();
        SqlDBHelper::close();
        ViewControllerNavManager::resetTargets();
        AlertTexts::install({}, {});
        NQDataModelEngine::setErrorLogWriter({});
        app->setDelegate(nullptr);
        NQApiClient::resetSharedClients();
        config.reset();
        service.stop();
    }

    static bool waitFor(const std::function<bool()>& pred) { return ns::RunLoop::main().runUntil(pred, kIoCap); }
    // Draws the window and, when QIRO_SNAPSHOT_DIR names a folder, keeps the picture there.
    static void snapshot(render::Renderer& renderer, const char* name) { testsupport::renderAndKeep(renderer, name); }
    const std::shared_ptr<MovieDetailViewController>& page() const { return popUp->page(); }

    // Opens the pop-up as the jump dispatcher does and waits until its episodes and related videos arrived.
    void open(const std::string& id, const std::string& type, const std::string& title = "") {
        ViewControllerNavManager::targets().showDetail(id, type, title, "");
        ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2 && page()->recommendData(); }));
    }
    // The module of every API request the service saw, in order.
    std::vector<int> modulesAsked() const {
        std::vector<int> modules;
        for (const auto& request : service.requestLog()) {
            std::string url = service.baseURL() + request.path;
            std::string query;
            for (const auto& [key, value] : request.params) {
                query += (query.empty() ? "?" : "&") + key + "=" + value;
            }
            if (const int module = NQRequestURLManager::getUrlModuleByPairs(url + query); module > 0) {
                modules.push_back(module);
            }
        }
        return modules;
    }
    // The value of a query field of the last request of a module.
    std::string lastField(int module, const std::string& key) const {
        std::string value;
        for (const auto& request : service.requestLog()) {
            std::string query;
            for (const auto& [k, v] : request.params) {
                query += (query.empty() ? "?" : "&") + k + "=" + v;
            }
            if (NQRequestURLManager::getUrlModuleByPairs(service.baseURL() + request.path + query) != module) {
                continue;
            }
            // Path pairs leave out empty values.
            value.clear();
            const auto path = ns::split(request.path, "/");
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                if (path[i] == key) {
                    value = path[i + 1];
                }
            }
            if (auto it = request.params.find(key); it != request.params.end()) {
                value = it->second;
            }
        }
        return value;
    }
    // The buttons of the visible cells of a grid or selector, in strip order.
    template <class Cell> static auto buttonsOf(const std::shared_ptr<NQMatrixView>& matrix) {
        std::vector<std::shared_ptr<typename std::remove_cvref_t<decltype(*std::declval<Cell>().detailButton())>>> out;
        for (const auto& cell :
             matrix ? matrix->visibleMatrixCells() : std::vector<std::shared_ptr<ui::TableViewCell>>{}) {
            if (auto typed = std::dynamic_pointer_cast<Cell>(cell)) {
                out.push_back(typed->detailButton());
            }
        }
        return out;
    }
    std::vector<std::shared_ptr<NQUIButton>> playButtons() const {
        return buttonsOf<NQPlayCell>(page()->playMatrixView());
    }
    std::vector<std::shared_ptr<NQMovieDownloadButton>> downloadButtons() const {
        return buttonsOf<NQDownloadCell>(page()->downloadMatrixView());
    }
    // The download button of the episode at an index of the page, among the visible cells.
    std::shared_ptr<NQMovieDownloadButton> downloadButton(int index) const {
        for (const auto& button : downloadButtons()) {
            if (button->index() == index) {
                return button;
            }
        }
        return nullptr;
    }
    static std::shared_ptr<NQUIButton> selectorButton(const std::shared_ptr<NQMatrixView>& selector,
                                                      const std::string& range) {
        for (const auto& button : buttonsOf<NQPageSelectCell>(selector)) {
            if (button->titleForState(ui::ControlStateNormal) == range) {
                return button;
            }
        }
        return nullptr;
    }
    // Where a view's top left corner lies in another view.
    static ui::Point placeIn(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& in) {
        return view->convertPointToView(ui::Point{0, 0}, in.get());
    }
    std::vector<std::string> episodeIds() const {
        std::vector<std::string> ids;
        const auto& list = page()->currVideoList();
        for (const auto& video :
             list && list->videoInfo() ? *list->videoInfo() : VideoListModel::Videos::value_type{}) {
            ids.push_back(video ? video->id().value_or("") : "");
        }
        return ids;
    }
    // A swipe over the play episodes, through the page's own recognizer of that direction.
    void swipe(unsigned direction) {
        ASSERT_TRUE(page()->playMatrixView());
        for (const auto& recognizer : page()->playMatrixView()->gestureRecognizers()) {
            auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(recognizer.get());
            if (swipe && swipe->direction() == direction) {
                page()->recognizerFingerSwipe(*swipe);
                return;
            }
        }
        FAIL() << "no swipe of direction " << direction;
    }
    // Whether the service saw module a's first request before module b's.
    bool askedBefore(int a, int b) const {
        const auto modules = modulesAsked();
        const auto first = std::find(modules.begin(), modules.end(), a);
        return first != modules.end() && std::find(first, modules.end(), b) != modules.end();
    }
    static void writeLocalRecord(const std::string& album, const std::string& vid) {
        NQPlayHistoryCommand row;
        row.movie_id = album;
        row.vid = vid;
        ASSERT_TRUE(row.updateDB());
    }
    void logIn(const std::string& uid, const std::string& token) {
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", uid}}));
        SettingManager::setUserCenterTVToken(token);
    }
    // A cloud record as another of the user's devices leaves it (the token becomes the user's at the service).
    void addCloudRecord(const std::string& uid, const std::string& token, const std::string& pid,
                        const std::string& vid) {
        ns::RunLoop::main().runUntilIdle();
        bool done = false;
        NQDataModelEngine::requestWithUrl(
            service.url("/android/dynamic.php?mod=minfo&ctl=cloud&act=add&cid=2&from=1&htime=5&vtype=1&pid=" + pid +
                        "&vid=" + vid + "&uid=" + uid + "&sso_tk=" + token),
            [&](const ns::Value&) { done = true; }, [&](const std::optional<net::Error>&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }

    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    demo::DemoService service;
    std::unique_ptr<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<NQPopMovieDetailView> popUp = std::make_shared<NQPopMovieDetailView>();
    ns::ScopedOverride<NQPopMovieDetailView> popUpScope{popUp};
    std::vector<std::string> played;
    std::vector<std::string> posts;
    ns::Subscription recorder = center->addObserver("", nullptr, [this](const ns::Notification& n) {
        if (n.name == kNQMovieDetailShowNotification || n.name == kNQMovieDetailCloseNotification) {
            posts.push_back(n.name);
        }
    });
};

// An album opens with its title at once, then asks its detail, the play record (the local history: no request),
// its first episode page and its related videos, in that order; it shows its episodes by number, 60 to a page,
// and its related videos. The play button plays the first episode from the detail page.
TEST_F(DetailPageTest, AnAlbumAsksItsDetailThenItsFirstPageAndRelatedVideos) {
    ViewControllerNavManager::targets().showDetail("100005", "1", "", "");
    EXPECT_TRUE(popUp->window());
    EXPECT_EQ(page()->lblTitle()->text(), "详情");
    EXPECT_EQ(posts, std::vector<std::string>{kNQMovieDetailShowNotification});
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2 && page()->recommendData(); }));
    EXPECT_EQ(page()->lblTitle()->text(), "长河岁月");
    auto modules = modulesAsked();
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[0], 18);
    std::sort(modules.begin(), modules.end());
    EXPECT_EQ(modules, (std::vector<int>{18, 21, 108}));
    EXPECT_EQ(lastField(21, "b"), "1");
    EXPECT_EQ(lastField(21, "vid"), "");
    EXPECT_EQ(page()->totalCount(), 121);
    EXPECT_EQ(page()->totalPage(), 3);
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{0, 1}));
    ASSERT_EQ(episodeIds().size(), 60u);
    EXPECT_EQ(episodeIds().front(), "305001");
    EXPECT_EQ(page()->recommendData()->count(), 6u); // the other related albums
    EXPECT_EQ(playButtons().size(), 60u);
    ASSERT_TRUE(page()->viewRelated());

    // Swiping pages: left to the next page (replacing it in the grid), again, then no further; right goes back.
    swipe(ui::SwipeGestureRecognizerDirectionLeft);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(lastField(21, "b"), "2");
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{1, 1}));
    EXPECT_EQ(episodeIds().front(), "305061");
    swipe(ui::SwipeGestureRecognizerDirectionLeft);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{2, 1}));
    EXPECT_EQ(episodeIds().size(), 1u);
    const auto asked = service.requestLog().size();
    swipe(ui::SwipeGestureRecognizerDirectionLeft);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(service.requestLog().size(), asked);
    swipe(ui::SwipeGestureRecognizerDirectionRight);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{1, 1}));

    page()->playVideo(nullptr);
    EXPECT_EQ(played, std::vector<std::string>{"1 100005 305061 长河岁月 第61集 2"});
    // The play button leaves the episode to the play process; an episode of the grid plays that one.
    page()->playFromHistory();
    EXPECT_EQ(played.back(), "1 100005  长河岁月 2");
    playButtons()[2]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(played.back(), "1 100005 305063 长河岁月 第63集 2");

    popUp->close(false);
    EXPECT_FALSE(popUp->window());
    EXPECT_FALSE(page()->movieDetail());
    EXPECT_EQ(page()->lblTitle()->text(), "详情");
    EXPECT_EQ(posts.back(), kNQMovieDetailCloseNotification);
}

// The start page comes from the play record: the local history's video without login; with login the cloud
// record's video (a request by "vid" with "b" empty), and the first page when the cloud has none for the album,
// even with a local record; a refused cloud request falls back to the local record.
TEST_F(DetailPageTest, ThePlayRecordPicksTheStartPage) {
    writeLocalRecord("100005", "305070");
    open("100005", "1");
    EXPECT_EQ(lastField(21, "vid"), "305070");
    EXPECT_EQ(lastField(21, "b"), "");
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{1, 1}));
    EXPECT_EQ(page()->currentVid(), "305070");
    EXPECT_EQ(lastField(108, "vid"), "305070");
    const auto modules = modulesAsked();
    EXPECT_EQ(std::count(modules.begin(), modules.end(), 100), 0);
    popUp->close(false);

    logIn("7201", "tk-7201");
    addCloudRecord("7201", "tk-7201", "100005", "305121");
    service.clearRequestLog();
    open("100005", "1");
    // The detail shows from the cache at once; the cloud record is asked before the episodes and related videos.
    EXPECT_TRUE(askedBefore(100, 21));
    EXPECT_TRUE(askedBefore(100, 108));
    EXPECT_EQ(lastField(100, "pids"), "100005");
    ASSERT_TRUE(page()->cloudPlayHistory());
    EXPECT_EQ(page()->cloudPlayHistory()->vid, "305121");
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{2, 1}));
    popUp->close(false);

    writeLocalRecord("100001", "220001");
    open("100001", "1");

    EXPECT_FALSE(page()->cloudPlayHistory());
    EXPECT_EQ(lastField(21, "vid"), "");
    EXPECT_EQ(lastField(21, "b"), "1");
    popUp->close(false);

    logIn("7201", "a-token-the-service-never-saw"); // answered as expired
    open("100001", "1");
    EXPECT_EQ(lastField(21, "vid"), "220001");
}

// With ads on, an album asks the detail banner (type 9) with its channel and id; a loaded banner stands at the top
// of the base view with its statistics texts and is marked shown, and goes when its ad ends. Reopened with its
// album already held (the player coming back), the page asks the banner and the play record again but not the
// detail. A single video asks no banner.
TEST_F(DetailPageTest, TheDetailBannerAndAReopenedPage) {
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kAdvertiseConfigedKey);
    adtest::AdServerOnLoopback ads;
    ads.install(service);
    ImageCacheManager::initCacheDirectory(); // the ad pictures' cache, as the launch makes it
    ads.setAds(adtest::AdServerOnLoopback::kPicture, {{service.url("/posters/banner.png?w=697&h=50"), 0}});
    open("100001", "1");
    ASSERT_TRUE(waitFor([&] { return page()->viewAdBanner() != nullptr; }));
    EXPECT_EQ(ads.requests(), 1);
    auto banner = NQAdvertiseManager::sharedManager()->getAdViewWithType(MovieDetailViewController::kDetailAdType);
    EXPECT_EQ(page()->viewAdBanner(), banner);
    EXPECT_TRUE(banner->window());
    EXPECT_EQ(page()->viewInfo()->frame().origin.y, 50);
    EXPECT_EQ(banner->adstatisticsExtraInfo(), (std::vector<std::string>{"2", "100001_-"}));
    EXPECT_EQ(banner->adstatisticsDict().text("cid"), "2");
    EXPECT_EQ(banner->adstatisticsDict().text("pid"), "100001");
    ASSERT_TRUE(waitFor([&] { return ads.hitsOf("impression:1") == 1; })); // shown once
    auto close = std::dynamic_pointer_cast<NQAdViewDetailBanner>(banner);
    ASSERT_TRUE(close && close->btnClose());
    EXPECT_EQ(close->btnClose()->frame(), ui::Rect(673, 0, 24, 24));
    close->btnClose()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(banner->adStatus(), 3);
    EXPECT_FALSE(page()->viewAdBanner());
    EXPECT_FALSE(banner->superview());
    EXPECT_EQ(page()->viewInfo()->frame().origin.y, 0);

    const auto detail = page()->movieDetail();
    popUp->close(false);
    service.clearRequestLog();
    popUp->setWithMovieDetailData(detail);
    popUp->show(true);
    popUp->transitionToBase();
    ns::RunLoop::main().runUntil([] { return false; }, 1);
    EXPECT_EQ(page()->lblTitle()->text(), "春潮往事");
    ASSERT_TRUE(waitFor([&] { return ads.requests() == 3; })); // taking the detail and appearing each ask it
    auto modules = modulesAsked();
    std::sort(modules.begin(), modules.end());
    EXPECT_EQ(std::count(modules.begin(), modules.end(), 18), 0);
    EXPECT_GE(std::count(modules.begin(), modules.end(), 21), 1);
    popUp->close(false);

    ViewControllerNavManager::targets().showDetail(std::to_string(demo::DetailRoutes::kFirstTitle + 2), "3", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->recommendData() != nullptr; }));
    ns::RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_EQ(ads.requests(), 3);
}

// A list-style album joins adjacent pages as they load: holding pages 1-2, a swipe right asks page 0 and the list
// then holds pages 0-2; a request by video for a page elsewhere replaces them.
TEST_F(DetailPageTest, TheListStyleJoinsAdjacentPages) {
    const std::string album = std::to_string(demo::DetailRoutes::kFirstTitle + demo::DetailRoutes::kLongListSeed);
    const auto episode = [](int n) {
        return std::to_string(demo::DetailRoutes::kFirstEpisode + demo::DetailRoutes::kLongListSeed * 1000 + n);
    };
    writeLocalRecord(album, episode(70));
    open(album, "1");
    EXPECT_EQ(page()->movieDetail()->getMovieShowStyle(), 1);
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{1, 1}));
    swipe(ui::SwipeGestureRecognizerDirectionLeft);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{1, 2}));
    swipe(ui::SwipeGestureRecognizerDirectionRight);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{0, 3}));
    ASSERT_EQ(episodeIds().size(), 150u);
    EXPECT_EQ(episodeIds().front(), episode(1));
    EXPECT_EQ(episodeIds().back(), episode(150));
    page()->requestVideoListAtPageOrByVid(0, episode(130));
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{2, 1}));
    EXPECT_EQ(episodeIds().size(), 30u);
}

// A single video: its detail alone, a list of that one video, its related videos; no play record, no ad. A tap on
// a related album re-enters the flow with that album.
TEST_F(DetailPageTest, ASingleVideoAndARelatedAlbum) {
    const std::string video = std::to_string(demo::DetailRoutes::kFirstTitle + 1);
    ViewControllerNavManager::targets().showDetail(video, "3", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->recommendData() != nullptr; }));
    auto modules = modulesAsked();
    std::sort(modules.begin(), modules.end());
    EXPECT_EQ(modules, (std::vector<int>{19, 108}));
    EXPECT_EQ(page()->totalCount(), 1);
    EXPECT_EQ(page()->totalPage(), 1);
    EXPECT_EQ(episodeIds(), std::vector<std::string>{video});
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{0, 0}));
    EXPECT_EQ(page()->currentVid(), video);
    EXPECT_TRUE(!page()->playAlbumView() || page()->playAlbumView()->frame().height() == 0);
    page()->playVideo(nullptr);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].rfind("3  " + video + " ", 0), 0u) << played[0];

    const auto item = page()->recommendData()->itemAt(1);
    ASSERT_TRUE(item);
    page()->selectRelatedItemAtIndex(1);
    EXPECT_EQ(page()->albumId(), item->id());
    EXPECT_EQ(page()->videoType(), "1");
    EXPECT_EQ(page()->lblTitle()->text(), item->title());
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2 && page()->recommendData(); }));
    EXPECT_EQ(page()->movieDetail()->id(), item->id());
    EXPECT_FALSE(episodeIds().empty());
}

// Errors: an unknown album (the service answers an error) shows alert 29 once, however often it fails; closing
// the alert closes the pop-up. Without network and nothing cached, alert 28; with the detail cached, the cached
// page and no alert.
TEST_F(DetailPageTest, ErrorsShowOneAlertThatClosesThePopUp) {
    ViewControllerNavManager::targets().showDetail("999999", "1", "无此专辑", "");
    EXPECT_EQ(page()->lblTitle()->text(), "无此专辑");
    ASSERT_TRUE(waitFor([&] { return page()->alertData() != nullptr; }));
    EXPECT_EQ(page()->alertData()->message(), "获取数据失败，请稍后重试");
    EXPECT_EQ(page()->alertData()->tag(), MovieDetailViewController::kErrorAlertTag);
    EXPECT_FALSE(page()->isDataLoading());
    page()->refreshData();
    ASSERT_TRUE(waitFor([&] { return !page()->isDataLoading(); }));
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    page()->alertData()->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_FALSE(page()->alertData());
    EXPECT_EQ(posts.back(), kNQMovieDetailCloseNotification);
    clock.advance(0.5); // the pop-up fades out
    EXPECT_FALSE(popUp->window());

    open("100001", "1");
    popUp->close(false);
    reachability->setFlags(net::FakeReachability::kNone);
    ViewControllerNavManager::targets().showDetail("100001", "1", "", "");
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(page()->movieDetail());
    EXPECT_EQ(page()->lblTitle()->text(), "春潮往事");
    EXPECT_FALSE(page()->alertData());
    popUp->close(false);
    ViewControllerNavManager::targets().showDetail("100002", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->alertData() != nullptr; }));
    EXPECT_EQ(page()->alertData()->message(), "网络连接异常,请检查您的网络");
}

// A dead server while the pop-up is open: the error alert; answers of a wrong shape: a cloud answer whose "pid" is
// a list counts as no record, an episode page without videos keeps what is held.
TEST_F(DetailPageTest, ADeadServerAndAnswersOfTheWrongShape) {
    logIn("7202", "tk-7202");
    addCloudRecord("7202", "tk-7202", "100002", "210002");
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [](const demo::Request& request, demo::Response& response) {
                         if (request.param("act") == "search") {
                             response.setJSON(demo::envelopeOf("1", R"({"pid":["100002"],"vid":"x"})"));
                         } else {
                             response.passOn = true;
                         }
                     });
    open("100002", "1");
    EXPECT_FALSE(page()->cloudPlayHistory());
    EXPECT_EQ(lastField(21, "b"), "1");
    const auto held = episodeIds();
    ASSERT_EQ(held.size(), 3u);
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [](const demo::Request& request, demo::Response& response) {
                         if (request.param("ctl") == "videolist") {
                             response.setJSON(demo::envelopeOf("1", R"({"videoInfo":[],"pagenum":"1"})"));
                         } else {
                             response.passOn = true;
                         }
                     });
    page()->requestVideoListAtPageOrByVid(0, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(episodeIds(), held);
    popUp->close(false);

    service.stop();
    ViewControllerNavManager::targets().showDetail("100004", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->alertData() != nullptr; }));
    EXPECT_FALSE(page()->movieDetail());
}

// A close while a request is out: its answer, arriving or cancelled later, touches nothing of the closed page,
// for the detail, the episode page, the related videos and the cloud record each.
TEST_F(DetailPageTest, AnswersAfterACloseTouchNothing) {
    const auto detailURL = ns::URL::parse(
        NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kAlbumDetail, {"100003"}));
    ASSERT_TRUE(detailURL);
    service.setFault(detailURL->path(), demo::Fault{.delay = 2});
    ViewControllerNavManager::targets().showDetail("100003", "1", "", "");
    ASSERT_TRUE(service.waitForRequests(detailURL->path(), 1, kIoCap));
    popUp->close(false);
    ns::RunLoop::main().runUntil([] { return false; }, 3);
    EXPECT_FALSE(page()->movieDetail());
    EXPECT_FALSE(page()->alertData());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    service.clearFaults();

    // The episode page and the related videos are out when the page closes: their answers come and go unseen.
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [](const demo::Request& request, demo::Response& response) {
                         const std::string ctl = demo::requestField(request, "ctl");
                         if (ctl == "videolist" || ctl == "recommend") {
                             std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                         }
                         response.passOn = true;
                     });
    const auto before = service.requestLog().size();
    ViewControllerNavManager::targets().showDetail("100004", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->movieDetail() != nullptr; }));
    EXPECT_EQ(page()->loadVideoListStatus(), 1);
    ASSERT_TRUE(service.waitForRequests("", before + 3, kIoCap)); // the detail, the episode page, the related
    popUp->close(false);
    ns::RunLoop::main().runUntil([] { return false; }, 2.5);
    EXPECT_EQ(page()->loadVideoListStatus(), 1);
    EXPECT_FALSE(page()->currVideoList());
    EXPECT_FALSE(page()->recommendData());
    EXPECT_FALSE(page()->playAlbumView());
    EXPECT_FALSE(popUp->window());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // The cloud record is out when the page closes: no episode page or related request follows its answer.
    logIn("7203", "tk-7203");
    addCloudRecord("7203", "tk-7203", "100001", "210001");
    service.addRoute("*", R"(/android/dynamic\.php)", [](const demo::Request& request, demo::Response& response) {
        if (demo::requestField(request, "act") == "search") {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        response.passOn = true;
    });
    service.clearRequestLog();
    ViewControllerNavManager::targets().showDetail("100001", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->movieDetail() != nullptr; }));
    ASSERT_TRUE(service.waitForRequests("/android/dynamic.php", 1, kIoCap));
    popUp->close(false);
    ns::RunLoop::main().runUntil([] { return false; }, 2.5);
    const auto modules = modulesAsked();
    EXPECT_EQ(std::count(modules.begin(), modules.end(), URLModule::kAlbumVideoPage), 0);
    EXPECT_EQ(std::count(modules.begin(), modules.end(), URLModule::kRelated), 0);
    EXPECT_FALSE(page()->cloudPlayHistory());
    EXPECT_EQ(page()->loadVideoListStatus(), 0);
}

} // namespace

// Grids of 12 and 6 a row with a short last row, and the page selectors' ranges with a short last page.
TEST(DetailEpisodeGrid, RowsAndSelectorRangesAtTheEnds) {
    struct Case {
        int episodes, columns;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {60, 12, {12, 12, 12, 12, 12}},
        {60, 6, {6, 6, 6, 6, 6, 6, 6, 6, 6, 6}},
        {13, 12, {12, 1}},
        {13, 6, {6, 6, 1}},
        {35, 12, {12, 12, 11}},
        {35, 6, {6, 6, 6, 6, 6, 5}},
        {0, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.episodes) + "/" + std::to_string(c.columns));
        const int rows = MovieDetailViewController::gridRows(c.episodes, c.columns);
        std::vector<int> cells;
        for (int row = 0; row < rows; ++row) {
            cells.push_back(MovieDetailViewController::cellsInGridRow(c.episodes, c.columns, row));
        }
        EXPECT_EQ(cells, c.rows);
        EXPECT_EQ(MovieDetailViewController::cellsInGridRow(c.episodes, c.columns, rows), 0);
    }
    EXPECT_EQ(MovieDetailViewController::pageSelectTitle(0, 3, 135), "1-60");
    EXPECT_EQ(MovieDetailViewController::pageSelectTitle(1, 3, 135), "61-120");
    EXPECT_EQ(MovieDetailViewController::pageSelectTitle(2, 3, 135), "121-135");
    EXPECT_EQ(MovieDetailViewController::pageSelectTitle(1, 2, 61), "61-61");
    EXPECT_EQ(MovieDetailViewController::pageSelectTitle(4, 5, 250), "241-250");
}

// The 250-episode series: the last-played episode is marked, the selector goes to 241-250 (sized from the album
// total before the answer), swipes page back and stop at the last page, and the download grid shows each
// episode's download state.
TEST_F(DetailPageTest, TheLongSeriesPagesBySelectorAndSwipeAndShowsStates) {
    // The models read the real download table, as the app installs it.
    VideoModel::setDownloadRecordLookup([](const std::string& vid) {
        auto record = NQDownloadCommand::searchByVID(vid);
        std::string status = record ? record->download_status : std::string();
        return VideoModel::DownloadRecord{std::move(record), std::move(status)};
    });
    struct Unhook {
        ~Unhook() { VideoModel::setDownloadRecordLookup({}); }
    } unhook;
    writeLocalRecord("100250", "400007");
    ViewControllerNavManager::targets().showDetail("100250", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(page()->totalCount(), 250);
    EXPECT_EQ(page()->totalPage(), 5);
    auto cells = playButtons();
    ASSERT_EQ(cells.size(), 60u);
    for (const auto& cell : cells) {
        EXPECT_EQ(cell->backgroundColor() == ui::Color::rgb255(0, 160, 233), cell->index() == 6) << cell->index();
    }
    const auto grid = page()->playMatrixView();
    EXPECT_NEAR(placeIn(cells[11], grid).y, placeIn(cells[0], grid).y, 0.01) << "12 a row";
    EXPECT_NEAR(placeIn(cells[11], grid).x - placeIn(cells[0], grid).x, 11 * 620.0 / 12, 0.01);
    EXPECT_NEAR(placeIn(cells[12], grid).y - placeIn(cells[0], grid).y, 48, 0.01);
    EXPECT_EQ(grid->frame().height(), 5 * 48);
    EXPECT_EQ(page()->playAlbumView()->frame().height(), 5 * 48 + 85);

    auto last = selectorButton(page()->playColumnSelectView(), "241-250");
    ASSERT_TRUE(last);
    ASSERT_TRUE(selectorButton(page()->playColumnSelectView(), "1-60"));
    last->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(page()->loadVideoListStatus(), 1);
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{4, 1}));
    EXPECT_EQ(page()->getcurrentPageNumber(), 10) << "the last page from the album total";
    EXPECT_TRUE(page()->playMatrixView()->isHidden()) << "loading";
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(lastField(21, "b"), "5");
    ASSERT_EQ(episodeIds().size(), 10u);
    EXPECT_EQ(episodeIds().front(), "400241");
    EXPECT_EQ(playButtons().size(), 10u);
    EXPECT_FALSE(page()->playMatrixView()->isHidden());
    EXPECT_EQ(page()->playAlbumView()->frame().height(), 1 * 48 + 85) << "a short last page";
    for (const auto& button : buttonsOf<NQPageSelectCell>(page()->playColumnSelectView())) {
        EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal) == ui::Color::rgb255(0, 160, 233),
                  button->index() == 4);
    }
    const auto asked = service.requestLog().size();
    swipe(ui::SwipeGestureRecognizerDirectionLeft);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(service.requestLog().size(), asked) << "no page after the last";
    swipe(ui::SwipeGestureRecognizerDirectionRight);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{3, 1}));
    EXPECT_EQ(episodeIds().front(), "400181");
    swipe(ui::SwipeGestureRecognizerDirectionLeft);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2 && episodeIds().size() == 10u; }));

    // Download states: finished, running at 30 %, none.
    const auto list = page()->currVideoList();
    const auto& videos = *list->videoInfo();
    ASSERT_TRUE(
        NQDownloadCommand::
            insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                page()->movieDetail(), videos[2], 1, "", "", "1000", "1000", "4", "a.mp4"));
    ASSERT_TRUE(
        NQDownloadCommand::
            insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                page()->movieDetail(), videos[3], 1, "", "", "1000", "300", "1", "b.mp4"));
    page()->transitionFromFlipViewToFlipView(page()->shownFlipView(), page()->flipViewDownload());
    clock.advance(1);
    auto downloads = downloadButtons();
    ASSERT_EQ(downloads.size(), 10u);
    std::vector<int> states;
    for (const auto& button : downloads) {
        states.push_back(button->statusDownload());
    }
    EXPECT_EQ(states, (std::vector<int>{2, 2, 4, 3, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(downloads[3]->progressDownloaded(), 30);
    const auto downloadGrid = page()->downloadMatrixView();
    EXPECT_NEAR(placeIn(downloads[5], downloadGrid).y, placeIn(downloads[0], downloadGrid).y, 0.01) << "6 a row";
    EXPECT_NEAR(placeIn(downloads[6], downloadGrid).y - placeIn(downloads[0], downloadGrid).y, 50, 0.01);
    ASSERT_TRUE(selectorButton(page()->downloadColumnSelectView(), "241-250"));
    selectorButton(page()->downloadColumnSelectView(), "1-60")
        ->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{0, 1}));
    EXPECT_EQ(page()->numberOfSectionsInMatrixView(downloadGrid.get()), 10);
    EXPECT_EQ(page()->matrixViewNumberOfCellsInSection(downloadGrid.get(), 9), 6);
    EXPECT_EQ(downloadButtons().front()->index(), 0);
}

namespace {

// The episode areas as drawn: the play grid with its selector and last-played mark, the download grid with its
// states, and a list-style album's rows. With QIRO_SNAPSHOT_DIR set the pictures are written there
// (detail-play-grid.png, detail-download-grid.png, detail-list.png) for a look.
TEST_F(DetailPageTest, TheEpisodeAreasAsDrawn) {
    VideoModel::setDownloadRecordLookup([](const std::string& vid) {
        auto record = NQDownloadCommand::searchByVID(vid);
        std::string status = record ? record->download_status : std::string();
        return VideoModel::DownloadRecord{std::move(record), std::move(status)};
    });
    struct Unhook {
        ~Unhook() { VideoModel::setDownloadRecordLookup({}); }
    } unhook;
    writeLocalRecord("100250", "400007");
    ViewControllerNavManager::targets().showDetail("100250", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    clock.advance(1); // the pop-up's entrance
    render::Renderer renderer;
    renderer.setRoot(window);
    const auto shoot = [&](const char* name) { snapshot(renderer, name); };
    shoot("detail-play-grid.png");
    const auto marked = playButtons()[6];
    // The root controller's view spans the landscape screen as drawn.
    const ui::Point mark = marked->convertPointToView(ui::Point{22, 4}, root->view().get());
    EXPECT_EQ(renderer.pixelAt(static_cast<int>(mark.x), static_cast<int>(mark.y)) & 0xffffffu, 0x00a0e9u)
        << "the last-played episode is filled blue";

    const auto& videos = *page()->currVideoList()->videoInfo();
    for (const auto& [index, size, status] :
         std::vector<std::tuple<std::size_t, std::string, std::string>>{{2, "1000", "4"}, {3, "300", "1"}}) {
        ASSERT_TRUE(
            NQDownloadCommand::
                insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                    page()->movieDetail(), videos[index], 1, "", "", "1000", size, status,
                    "f" + std::to_string(index) + ".mp4"));
    }
    page()->transitionFromFlipViewToFlipView(page()->shownFlipView(), page()->flipViewDownload());
    clock.advance(1);
    shoot("detail-download-grid.png");
    popUp->close(false);

    const std::string album = std::to_string(demo::DetailRoutes::kFirstTitle + demo::DetailRoutes::kLongListSeed);
    open(album, "1");
    clock.advance(1);
    shoot("detail-list.png");
    ASSERT_TRUE(page()->playTableView());
    EXPECT_FALSE(page()->playTableView()->isHidden());
    EXPECT_TRUE(page()->playMatrixContainer()->isHidden());
    EXPECT_EQ(page()->playAlbumView()->frame().height(), 221.5) << "four and a half rows";
}

} // namespace

namespace {

// The download view by touch, on the manual clock: the 1-second progress follows the download table and stops
// once nothing visible downloads; a long press puts a downloading or downloaded episode (only those) into delete
// mode, one button at a time; its delete mark deletes the row and drains the bar back to "can be downloaded";
// a tap ends the delete mode, and a tap on an episode that can be downloaded queues it, with "notifyDownload"
// once the fly-in has ended and no second download meanwhile.
// A finger swiped sideways across the play grid or the download grid turns the page (the grid's rows are strips
// that scroll sideways under the finger): leftwards to the next page, rightwards back.
TEST_F(DetailPageTest, ASwipeAcrossEitherGridTurnsItsPage) {
    open("100005", "1");
    clock.advance(1); // the pop-up's entrance
    ui::TestDriver driver(window);
    const auto swipeAcross = [&](const std::shared_ptr<NQMatrixView>& grid, bool leftwards) {
        ASSERT_TRUE(grid && grid->window());
        const ui::Rect b = grid->bounds();
        const double y = b.origin.y + 20; // on the first row
        const double from = b.origin.x + b.size.width * (leftwards ? 0.8 : 0.2);
        const double to = b.origin.x + b.size.width * (leftwards ? 0.2 : 0.8);
        driver.drag(*grid, {from, y}, {to, y}, 6, 2000);
        ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    };
    swipeAcross(page()->playMatrixView(), true);
    EXPECT_EQ(lastField(21, "b"), "2");
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{1, 1}));
    EXPECT_EQ(episodeIds().front(), "305061");
    swipeAcross(page()->playMatrixView(), false);
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{0, 1}));

    page()->transitionFromFlipViewToFlipView(page()->shownFlipView(), page()->flipViewDownload());
    clock.advance(1);
    swipeAcross(page()->downloadMatrixView(), true);
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{1, 1}));
    swipeAcross(page()->downloadMatrixView(), false);
    EXPECT_EQ(page()->currentPageRange(), (ns::Range{0, 1}));
}

TEST_F(DetailPageTest, TheDownloadViewByTouch) {
    VideoModel::setDownloadRecordLookup([](const std::string& vid) {
        auto record = NQDownloadCommand::searchByVID(vid);
        std::string status = record ? record->download_status : std::string();
        return VideoModel::DownloadRecord{std::move(record), std::move(status)};
    });
    struct Unhook {
        ~Unhook() { VideoModel::setDownloadRecordLookup({}); }
    } unhook;
    int notified = 0;
    const auto counter = center->addObserver("notifyDownload", nullptr, [&](const ns::Notification&) { ++notified; });
    ViewControllerNavManager::targets().showDetail("100250", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    const auto& videos = *page()->currVideoList()->videoInfo();
    const auto vid = [&](int i) { return videos[static_cast<std::size_t>(i)]->id().value_or(""); };
    const auto insert = [&](int i, const std::string& done, const std::string& status) {
        ASSERT_TRUE(
            NQDownloadCommand::
                insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                    page()->movieDetail(), videos[static_cast<std::size_t>(i)], 1, "", "", "1000", done, status,
                    "f" + std::to_string(i) + ".mp4"));
    };
    insert(2, "1000", "4");
    insert(3, "300", "1");
    insert(4, "0", "1");
    page()->transitionFromFlipViewToFlipView(page()->shownFlipView(), page()->flipViewDownload());
    clock.advance(1);
    EXPECT_TRUE(page()->isRefreshing());
    ASSERT_TRUE(NQDownloadCommand::updateByVidDownloadSize(vid(3), "600"));
    clock.advance(1);
    EXPECT_EQ(downloadButton(3)->progressDownloaded(), 60);
    ASSERT_TRUE(NQDownloadCommand::updateByVidDownloadStatus(vid(3), "4"));
    ASSERT_TRUE(NQDownloadCommand::deleteByVID(vid(4)));
    clock.advance(1);
    EXPECT_EQ(downloadButton(3)->statusDownload(), NQMovieDownloadButton::kDownloaded);
    EXPECT_FALSE(page()->isRefreshing()) << "nothing visible downloads";

    ui::TestDriver driver(window);
    const auto center = [&](const std::shared_ptr<NQMovieDownloadButton>& button) {
        return driver.windowPoint(*button, ui::Point{20, 18});
    };
    const auto b0 = downloadButton(0);
    const auto b2 = downloadButton(2);
    const auto b3 = downloadButton(3);
    driver.longPress(center(b0), 0.6);
    EXPECT_FALSE(MovieDetailViewController::currentDeleteButton()) << "state 2 has no delete mode";
    EXPECT_FALSE(NQDownloadCommand::searchByVID(vid(0))) << "and the press is no tap";
    driver.touchDown(center(b2));
    driver.wait(0.5);
    EXPECT_EQ(b2->statusDeleteDownload(), NQMovieDownloadButton::kDeletePressed);
    driver.touchUp(center(b2));
    EXPECT_EQ(b2->statusDeleteDownload(), NQMovieDownloadButton::kDeleteMode);
    EXPECT_EQ(MovieDetailViewController::currentDeleteButton(), b2);
    driver.longPress(center(b3), 0.6);
    EXPECT_EQ(b2->statusDeleteDownload(), NQMovieDownloadButton::kDeleteNormal) << "one button at a time";
    EXPECT_EQ(b3->statusDeleteDownload(), NQMovieDownloadButton::kDeleteMode);
    clock.advance(0.3);

    driver.tap(*b3->imgDelete());
    EXPECT_FALSE(NQDownloadCommand::searchByVID(vid(3))) << "the row is deleted";
    EXPECT_FALSE(page()->isRefreshing());
    clock.advance(0.9);
    EXPECT_EQ(b3->statusDownload(), NQMovieDownloadButton::kDownloaded) << "the full bar drains for 1 s";
    clock.advance(0.2);
    EXPECT_EQ(b3->statusDownload(), NQMovieDownloadButton::kEnabled);
    EXPECT_EQ(b3->statusDeleteDownload(), NQMovieDownloadButton::kDeleteNormal);
    EXPECT_TRUE(page()->isRefreshing()) << "restarted after the drain";

    driver.longPress(center(b2), 0.6);
    EXPECT_EQ(b2->statusDeleteDownload(), NQMovieDownloadButton::kDeleteMode);
    driver.tap(center(b2));
    EXPECT_FALSE(MovieDetailViewController::currentDeleteButton());
    EXPECT_EQ(b2->statusDeleteDownload(), NQMovieDownloadButton::kDeleteNormal);
    EXPECT_TRUE(NQDownloadCommand::searchByVID(vid(2))) << "a tap on a downloaded episode only ends the mode";

    driver.tap(center(downloadButton(0)));
    const auto queued = NQDownloadCommand::searchByVID(vid(0));
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->download_status, "16");
    EXPECT_TRUE(page()->isInAnimation());
    driver.tap(center(downloadButton(1)));
    EXPECT_FALSE(NQDownloadCommand::searchByVID(vid(1))) << "no second download during the fly-in";
    EXPECT_EQ(notified, 0);
    clock.advance(0.6);
    EXPECT_FALSE(page()->isInAnimation());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(downloadButton(0)->statusDownload(), NQMovieDownloadButton::kDownloading);

    page()->transitionToBase();
    EXPECT_FALSE(page()->isRefreshing());
}

} // namespace

namespace {

// A list-style album pages by dragging its list: past the bottom asks the next page and appends it, pulled down
// at the top asks the previous one and puts it in front; nothing before the first page, after the last one, or
// while a page is loading.
TEST_F(DetailPageTest, TheListPagesByDraggingPastItsEnds) {
    const std::string album = std::to_string(demo::DetailRoutes::kFirstTitle + demo::DetailRoutes::kLongListSeed);
    const auto episode = [](int n) {
        return std::to_string(demo::DetailRoutes::kFirstEpisode + demo::DetailRoutes::kLongListSeed * 1000 + n);
    };
    open(album, "1");
    const auto list = page()->playTableView();
    ASSERT_TRUE(list);
    const auto dragTo = [&](double y) {
        list->setContentOffset(ui::Point{0, y});
        page()->scrollViewDidEndDraggingWillDecelerate(list.get(), false);
    };
    const auto bottom = [&] { return list->contentSize().height - list->bounds().size.height; };
    const auto asked = [&] { return service.requestLog().size(); };
    struct Step {
        const char* what;
        std::function<void()> drag;
        bool asks;
        ns::Range range;
    };
    const Step steps[] = {
        {"pulled down on the first page", [&] { dragTo(-10); }, false, {0, 1}},
        {"by video to the last page", [&] { page()->requestVideoListAtPageOrByVid(0, episode(130)); }, true, {2, 1}},
        {"past the bottom of the last page", [&] { dragTo(bottom() + 10); }, false, {2, 1}},
        {"pulled down on the last page", [&] { dragTo(-10); }, true, {1, 2}},
        {"pulled down again", [&] { dragTo(-10); }, true, {0, 3}},
        {"by video inside the held pages",
         [&] { page()->requestVideoListAtPageOrByVid(0, episode(70)); },
         true,
         {1, 1}},
        {"past the bottom", [&] { dragTo(bottom() + 10); }, true, {1, 2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = asked();
        step.drag();
        if (page()->loadVideoListStatus() == 1) {
            dragTo(-10); // while loading: nothing more
        }
        if (step.asks) {
            ASSERT_TRUE(service.waitForRequests("", before + 1, kIoCap));
            ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
        }
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(asked(), before + (step.asks ? 1 : 0));
        EXPECT_EQ(page()->currentPageRange(), step.range);
        EXPECT_EQ(list->numberOfRowsInSection(0), static_cast<int>(episodeIds().size()));
    }
    EXPECT_EQ(episodeIds().front(), episode(61));
    EXPECT_EQ(episodeIds().back(), episode(150));
}

} // namespace

namespace {

// Favourite: the worker toggles the row while the page closes under it (the record was made before the hand-over,
// so the closed page's dropped detail is never read); the result comes back once, a second tap meanwhile is
// ignored; the reopened page shows the favourite and a second toggle removes it with the text of alert 115.
TEST_F(DetailPageTest, AFavouriteSurvivesACloseDuringItsWorker) {
    int changes = 0;
    const auto counter = center->addObserver("favNotifyChanged", nullptr, [&](const ns::Notification&) { ++changes; });
    ViewControllerNavManager::targets().showDetail("100250", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    ASSERT_TRUE(page()->favButton());
    EXPECT_FALSE(page()->favButton()->isSelected());
    page()->favButtonAction();
    page()->favButtonAction();
    popUp->close(false);
    ASSERT_TRUE(waitFor([&] { return !page()->isFavouring(); }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(changes, 1);
    const auto row = HistoryCommand::searchByMovieIdAndDataType("100250", HistoryCommand::kFavourite);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title(), "山海长歌");

    ViewControllerNavManager::targets().showDetail("100250", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    EXPECT_TRUE(page()->favButton()->isSelected());
    page()->favButtonAction();
    ASSERT_TRUE(waitFor([&] { return !page()->isFavouring(); }));
    EXPECT_FALSE(page()->favButton()->isSelected());
    EXPECT_FALSE(HistoryCommand::searchByMovieIdAndDataType("100250", HistoryCommand::kFavourite));
    EXPECT_EQ(changes, 2);
}

// The demo's series still updating is followed (追剧) rather than kept: its button shows the follow picture and a
// tap on it stores a follow.
TEST_F(DetailPageTest, TheDemoSeriesStillUpdatingIsFollowed) {
    reachability->setFlags(net::FakeReachability::kWifi); // a follow needs the network
    auto registered = std::make_shared<std::vector<std::string>>();
    TVUpdatePush::Operations pushes;
    pushes.add = [registered](const std::string& album) {
        registered->push_back(album);
        return true;
    };
    TVUpdatePush::install(pushes);
    ViewControllerNavManager::targets().showDetail("300109", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    ASSERT_TRUE(page()->movieDetail());
    EXPECT_TRUE(page()->movieDetail()->isTVUpdating());
    ASSERT_TRUE(page()->favButton());
    EXPECT_EQ(page()->favButton()->imageForState(ui::ControlStateNormal)->name(), "md_follow_normal");
    ui::TestDriver driver(window);
    driver.tap(*page()->favButton());
    ASSERT_TRUE(waitFor([&] { return !page()->isFavouring(); }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(HistoryCommand::searchByMovieIdAndDataType("300109", HistoryCommand::kFollow));
    EXPECT_EQ(*registered, std::vector<std::string>{"300109"}) << "its update push is asked for";
    EXPECT_TRUE(page()->favButton()->isSelected());
    TVUpdatePush::install({});
}

} // namespace

namespace {

// The space checks of a download tap, on faked free space: enough space queues at once; under 1 GiB with files in
// the old movie cache the low-space warning comes first and its dismissal queues; no space left shows the
// low-space alert (without going on) and queues nothing.
TEST_F(DetailPageTest, TheSpaceChecksOfADownload) {
    ViewControllerNavManager::targets().showDetail("100250", "1", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->loadVideoListStatus() == 2; }));
    const auto& videos = *page()->currVideoList()->videoInfo();
    const auto files = ns::FileManager::shared();
    struct Restore {
        std::shared_ptr<ns::FileManager> files;
        ~Restore() { files->setFreeBytesOverride(std::nullopt); }
    } restore{files};
    constexpr std::int64_t kGiB = 1024 * 1024 * 1024;
    struct Case {
        const char* what;
        std::int64_t free;
        bool oldCacheFiles;
        bool warning;
        bool queued;
    };
    const Case cases[] = {
        {"plenty of space", 2 * kGiB, false, false, true},
        {"low space, nothing in the old cache", kGiB / 2, false, false, true},
        {"low space with old cache files", kGiB / 2, true, true, true},
        {"no space", 0, false, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files->setFreeBytesOverride(c.free);
        const std::string cached = FileManager::appMovieCachePath() + "/old.mp4";
        if (c.oldCacheFiles) {
            ASSERT_TRUE(files->writeAtomically(cached, std::string_view("x")));
        }
        const std::string vid = videos[static_cast<std::size_t>(index)]->id().value_or("");
        page()->downloadMovieComfirmAtRowInSection(index, index, 0);
        const auto alerts = ui::AlertView::visibleAlerts();
        if (c.warning) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->tag(), MovieDetailViewController::kLowSpaceAlertTag);
            EXPECT_FALSE(NQDownloadCommand::searchByVID(vid)) << "the warning comes first";
            alerts[0]->dismissWithClickedButtonIndexAnimated(0, false);
        } else if (!c.queued) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->message(), AlertTexts::message(2));
            alerts[0]->dismissWithClickedButtonIndexAnimated(0, false);
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        EXPECT_EQ(NQDownloadCommand::searchByVID(vid) != nullptr, c.queued);
        clock.advance(1); // the fly-in ends
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        files->removeRegularFile(cached);
        ++index;
    }
}

} // namespace

namespace {

// The readings of the information section: the score (one decimal, none for a blank or "0" detail score, the
// opener's score first), the button row (in the middle of the room beside the poster, else right under the text)
// and the introduction (indented and trimmed, "暂无" when blank).
TEST(DetailInformation, ScoreButtonRowAndIntroduction) {
    struct ScoreCase {
        const char* score;
        const char* albumScore;
        const char* shown;
    };
    for (const ScoreCase& c : std::vector<ScoreCase>{{"8.56", "", "8.6"},
                                                     {"0", "9.2", ""},
                                                     {"", "9.2", ""},
                                                     {"7", "9.25", "9.2"},
                                                     {"6.0", " ", "6.0"},
                                                     {"7.5", "0", "7.5"}}) {
        MovieDetailModel detail;
        detail.setScore(std::string(c.score));
        EXPECT_EQ(MovieDetailViewController::scoreText(detail, c.albumScore), c.shown)
            << c.score << " " << c.albumScore;
    }
    EXPECT_EQ(MovieDetailViewController::infoButtonRowY(150), 155) << "no room left: right under the text";
    EXPECT_EQ(MovieDetailViewController::infoButtonRowY(80), 123) << "(165 - 55 - 34) / 2 further down";
    EXPECT_EQ(MovieDetailViewController::introText(" \n 一条大河\n"), "        一条大河");
    EXPECT_EQ(MovieDetailViewController::introText("\n\t "), "        暂无");
}

// The base view's sections as drawn, stacked from the top: information, the VIP strip of a paid album, the
// episodes, the introduction (its separator hidden under the episodes) and the related videos. A channel without
// scores puts the buttons under the director, cast and year lines; a jump-out album shows the web-play note and no
// download button.
TEST_F(DetailPageTest, TheSectionsOfTheBaseView) {
    open("100011", "1");
    clock.advance(1);
    render::Renderer renderer;
    renderer.setRoot(window);
    const auto shoot = [&](const char* name) { snapshot(renderer, name); };
    const auto& detail = page()->movieDetail();
    ASSERT_TRUE(detail && detail->pay());
    ASSERT_TRUE(page()->viewVIP());
    EXPECT_EQ(page()->viewVIP()->superview(), page()->flipViewBaseInfo());
    std::vector<std::shared_ptr<ui::View>> order;
    for (const auto& section :
         {page()->viewInfo(), page()->viewVIP(), page()->playAlbumView(), page()->viewIntro(), page()->viewRelated()}) {
        if (section && section->superview() == page()->flipViewBaseInfo()) {
            order.push_back(section);
        }
    }
    ASSERT_EQ(order.size(), 5u);
    double bottom = 0;
    for (const auto& section : order) {
        EXPECT_EQ(section->frame().origin.y, bottom) << section->className();
        bottom = section->frame().maxY();
    }
    EXPECT_EQ(page()->viewInfo()->frame().height(), 217);
    EXPECT_EQ(page()->viewVIP()->frame().origin.x, 30);
    EXPECT_EQ(page()->flipViewBaseInfo()->contentSize().height, std::max(bottom, 519.0));
    EXPECT_TRUE(page()->viewIntro()->viewWithTag(99)->isHidden()) << "the episodes end with their own line";
    EXPECT_EQ(page()->downloadButton()->isHidden(), false) << "a paid album offers downloads";
    const auto score = std::dynamic_pointer_cast<ui::Label>(page()->viewInfo()->viewWithTag(102));
    ASSERT_TRUE(score);
    EXPECT_FALSE(score->isHidden());
    EXPECT_FALSE(score->text().empty());
    shoot("detail-info-vip.png");

    const double scoredRow = page()->playButton()->frame().origin.y;
    detail->setCid(std::string("4"));
    detail->setJump(true);
    page()->refreshUI();
    EXPECT_TRUE(score->isHidden());
    EXPECT_TRUE(page()->viewInfo()->viewWithTag(104)->isHidden());
    EXPECT_LT(page()->playButton()->frame().origin.y, scoredRow) << "the row moves up without the score";
    EXPECT_FALSE(page()->viewInfo()->viewWithTag(105)->isHidden()) << "the web-play note";
    EXPECT_TRUE(page()->downloadButton()->isHidden());
    EXPECT_EQ(page()->favButton()->frame().origin.y, page()->playButton()->frame().origin.y + 3);
}

// A single video: an episodes section of height 0, so the introduction follows the information section, its
// separator hidden; the
// download button opens the bit-rate chooser, whose row of a rate the video lacks does nothing and whose row of an
// offered rate queues the video in that rate, closes the chooser and titles the button "已下载".
TEST_F(DetailPageTest, ASingleVideoDownloadsThroughTheBitRateChooser) {
    const std::string video = std::to_string(demo::DetailRoutes::kFirstTitle + 1);
    ViewControllerNavManager::targets().showDetail(video, "3", "", "");
    ASSERT_TRUE(waitFor([&] { return page()->recommendData() != nullptr; }));
    clock.advance(1);
    ASSERT_TRUE(page()->viewIntro());
    EXPECT_EQ(page()->viewIntro()->frame().origin.y, page()->viewInfo()->frame().maxY());
    EXPECT_TRUE(page()->viewIntro()->viewWithTag(99)->isHidden());
    ASSERT_FALSE(page()->downloadButton()->isHidden());
    EXPECT_EQ(page()->downloadButton()->titleForState(ui::ControlStateNormal), "下载");

    // The video offers codes 1 and 2 of the three (mp4_350 and mp4_1000 as the demo sends them) when the
    // configured names map so; the row of a missing code is grey and does nothing.
    const auto first = (*page()->currVideoList()->videoInfo())[0];
    const auto codes = first->brList().value_or(std::vector<int>{});
    ASSERT_FALSE(codes.empty());
    page()->downloadButtonAction();
    ASSERT_TRUE(page()->editPopover());
    EXPECT_TRUE(page()->editPopover()->isPopoverVisible());
    clock.advance(1);
    render::Renderer renderer;
    renderer.setRoot(window);
    snapshot(renderer, "detail-bitrate.png");
    const auto table = page()->editTableView()->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    int missingRow = -1;
    int offeredRow = -1;
    for (int row = 0; row < 3; ++row) {
        const bool offered = std::find(codes.begin(), codes.end(), 3 - row) != codes.end();
        (offered ? offeredRow : missingRow) = row;
        const auto cell = table->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->textColor() == ui::Color::blackColor(), offered) << row;
    }
    const std::string vid = first->id().value_or("");
    if (missingRow >= 0) {
        page()->chooseDownloadRateAtRow(missingRow);
        EXPECT_EQ(page()->currentCodeRate(), 0);
        EXPECT_FALSE(NQDownloadCommand::searchByVID(vid));
        EXPECT_TRUE(page()->editPopover()->isPopoverVisible());
    }
    ASSERT_GE(offeredRow, 0);
    page()->tableViewDidSelectRowAtIndexPath(table.get(), {0, offeredRow});
    const auto row = NQDownloadCommand::searchByVID(vid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->download_status, "16");
    EXPECT_EQ(page()->currentCodeRate(), 3 - offeredRow);
    EXPECT_FALSE(page()->editPopover()->isPopoverVisible());
    EXPECT_EQ(page()->downloadButton()->titleForState(ui::ControlStateNormal), "已下载");
    clock.advance(1); // the fly-in ends
}

// The share view: the platforms in rows of four (five on a pad, the own social service first; a paid album
// leaves it out), linked as the engine says; a platform's cell flips to the share-login view titled for it and
// starts its login, whose failure shows "登录失败！"; without network nothing but the no-network prompt.
class ShareEngineDouble : public WeiboSharedEngine {
public:
    int getStatusByShareType(int shareType) override { return shareType == 2 ? 1 : 0; }
    void enterNqContentSharePlatformByShareTypeResultDelegate(int shareType,
                                                              std::weak_ptr<WeiBoSharedDelegate> delegate) override {
        logins.push_back(shareType);
        WeiboSharedEngine::enterNqContentSharePlatformByShareTypeResultDelegate(shareType, std::move(delegate));
    }
    std::vector<int> logins;
};

TEST_F(DetailPageTest, TheShareViewListsThePlatformsAndLogsIn) {
    // The platforms' recording fake: its logins and posts succeed.
    ns::ScopedOverride<sdk::SocialStandIns> platforms{std::make_shared<sdk::SocialStandIns>()};
    const auto engine = std::make_shared<ShareEngineDouble>();
    const auto previous = WeiboSharedEngine::exchangeShared(engine);
    struct Restore {
        std::shared_ptr<WeiboSharedEngine> previous;
        ~Restore() { WeiboSharedEngine::exchangeShared(previous); }
    } restore{previous};
    // The share panels' host, as the app installs it.
    const auto previousHost = ShareLoginHost::install(
        {.addContentToShareLoginView =
             [this](const std::shared_ptr<ui::View>& view) { popUp->addContentToShareLoginView(view); },
         .transitionToBase = [this] { popUp->transitionToBase(); }});
    struct Unhook {
        ShareLoginHost::Operations host;
        ~Unhook() { ShareLoginHost::install(host); }
    } unhook{previousHost};

    open("100005", "1");
    clock.advance(1);
    page()->shareButtonAction();
    clock.advance(1);
    EXPECT_EQ(page()->shownFlipView(), page()->flipViewShare());
    EXPECT_EQ(page()->lblTitle()->text(), "分享");
    EXPECT_EQ(page()->shareJujiDetailInfo().rfind("我正在看#长河岁月 第1集#", 0), 0u) << page()->shareJujiDetailInfo();
    EXPECT_EQ(engine->resultDelegate().get(), static_cast<WeiBoSharedDelegate*>(page().get()));
    const auto grid = page()->shareMatrixView();
    ASSERT_TRUE(grid);
    EXPECT_EQ(page()->sharePlatformCount(), 5);
    EXPECT_EQ(page()->numberOfSectionsInMatrixView(grid.get()), 2);
    EXPECT_EQ(page()->matrixViewNumberOfCellsInSection(grid.get(), 0), 4);
    EXPECT_EQ(page()->matrixViewNumberOfCellsInSection(grid.get(), 1), 1);
    EXPECT_EQ(MovieDetailViewController::getShareType(page()->platformAtPosition(0)), 5);
    EXPECT_EQ(MovieDetailViewController::getShareType(page()->platformAtPosition(4)), 3);
    EXPECT_EQ(MovieDetailViewController::getShareType(7), 0);
    render::Renderer renderer;
    renderer.setRoot(window);
    snapshot(renderer, "detail-share.png");
    // Tencent Weibo (position 2) is linked: its button unlinks it, the page hearing the engine's answer.
    engine->setResultDelegate({});
    page()->shareLogin(2, true);
    EXPECT_EQ(engine->resultDelegate().get(), static_cast<WeiBoSharedDelegate*>(page().get()));
    EXPECT_EQ(page()->shownFlipView(), page()->flipViewShare());

    reachability->setFlags(net::FakeReachability::kNone);
    page()->matrixViewDidSelectCellAtIndexPath(grid.get(), {0, 1});
    EXPECT_TRUE(engine->logins.empty());
    EXPECT_EQ(page()->shownFlipView(), page()->flipViewShare());
    for (const auto& alert : ui::AlertView::visibleAlerts()) {
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    }

    reachability->setFlags(net::FakeReachability::kWifi);
    {
        // The start text: the share text and the play address, then where to download the app, but for QQ zone.
        auto settings = ShareConfiguration::forDemoService("");
        settings->downloadSite = "http://d.example/app";
        ns::ScopedOverride<ShareConfiguration> site(settings);
        const std::pair<int, const char*> texts[] = {
            {0, "看#剧# http://p/1下载猛戳http://d.example/app "},
            {1, "看#剧# http://p/1下载猛戳http://d.example/app "},
            {2, "看#剧# http://p/1下载猛戳http://d.example/app "},
            {3, "看#剧#"},
            {4, "看#剧# http://p/1下载猛戳http://d.example/app "},
            {5, "看#剧# http://p/1下载猛戳http://d.example/app "},
        };
        for (const auto& [type, text] : texts) {
            EXPECT_EQ(MovieDetailViewController::composerText(type, "看#剧#", "http://p/1"), text) << type;
        }
    }
    // Sina Weibo: the login (the fake's succeeds) opens the composer on the share-login view with the share
    // text and the play address; its send hands the engine the content, and the sent share closes it.
    page()->matrixViewDidSelectCellAtIndexPath(grid.get(), {0, 1});
    EXPECT_EQ(engine->logins, std::vector<int>{0});
    EXPECT_EQ(page()->shownFlipView(), page()->flipViewShareLogin());
    EXPECT_EQ(page()->lblTitle()->text(), "新浪网");
    ASSERT_TRUE(waitFor(
        [&] { return page()->composerView() && page()->composerView()->superview() == page()->flipViewShareLogin(); }));
    EXPECT_EQ(page()->composerView()->appendText(), page()->shareJujiDetailInfo() + " " + page()->shareUrl() +
                                                        "下载猛戳" + ShareConfiguration::shared()->downloadSite + " ");
    EXPECT_EQ(page()->lblTitle()->text(), "新浪分享") << "the composer's title by platform";
    page()->sendMessage(0);
    EXPECT_EQ(engine->shareContent(), page()->composerView()->getShareContentText());
    ASSERT_TRUE(waitFor([&] { return !page()->composerView()->superview(); })) << "a sent share closes the composer";
    page()->sendMessage(5);
    EXPECT_EQ(engine->pumoParam().value("type").text(), "6") << "the community gets its parameters";
    EXPECT_EQ(engine->pumoParam().value("desc").text(), page()->composerView()->getShareContentText());
    clock.advance(1);
    EXPECT_EQ(page()->shownFlipView(), page()->flipViewShare()) << "the closed composer flips back to the share view";
    // Each platform's login opens the composer under its own title; WeChat's leaves the title as it was.
    const std::pair<int, const char*> titles[] = {
        {2, "腾讯微博分享"}, {3, "QQ空间分享"}, {4, "人人分享"}, {5, "蒲墨分享"}, {1, nullptr}};
    for (const auto& [type, title] : titles) {
        const std::string before = page()->lblTitle()->text();
        page()->weiBoSharePlatformLoginSuccShareContent(type, "");
        EXPECT_EQ(page()->lblTitle()->text(), title ? std::string(title) : before) << type;
        EXPECT_EQ(page()->composerView()->appendText().find("下载猛戳") != std::string::npos, type != 3) << type;
        page()->composerView()->close();
        clock.advance(1);
    }
    page()->transitionToBase();
    EXPECT_EQ(page()->shownFlipView(), page()->flipViewBaseInfo());
    popUp->close(false);

    open("100011", "1");
    page()->shareButtonAction();
    EXPECT_EQ(page()->sharePlatformCount(), 4) << "a paid album leaves the own social service out";
    EXPECT_EQ(page()->numberOfSectionsInMatrixView(page()->shareMatrixView().get()), 1);
    EXPECT_EQ(MovieDetailViewController::getShareType(page()->platformAtPosition(0)), 0);
    EXPECT_EQ(MovieDetailViewController::getShareType(page()->platformAtPosition(3)), 3);
}

// A platform this deployment does not reach (no host configured) puts no login view up: the login fails with
// "<platform>暂不可用", and its 确定 brings the pop-up back to the share list, titled 分享, rather than leaving
// it on the platform's empty login page.
TEST_F(DetailPageTest, APlatformNotReachedReturnsToTheShareList) {
    const auto hosts = sdk::SocialHosts::exchangeShared(std::make_shared<sdk::SocialHosts>());
    const auto previous = WeiboSharedEngine::exchangeShared(std::make_shared<WeiboSharedEngine>());
    struct Restore {
        std::shared_ptr<sdk::SocialHosts> hosts;
        std::shared_ptr<WeiboSharedEngine> previous;
        ~Restore() {
            WeiboSharedEngine::exchangeShared(previous);
            sdk::SocialHosts::exchangeShared(hosts);
        }
    } restore{hosts, previous};

    open("100005", "1");
    ui::TestDriver driver(window);
    driver.tap(*page()->shareButton());
    driver.wait(1);
    ASSERT_EQ(page()->shownFlipView(), page()->flipViewShare());
    // The grid's link buttons by position (the own social service first).
    const auto linkButton = [&](int position) -> std::shared_ptr<NQUIButton> {
        std::vector<std::shared_ptr<ui::View>> views{std::static_pointer_cast<ui::View>(page()->shareMatrixView())};
        while (!views.empty()) {
            const auto view = views.back();
            views.pop_back();
            if (auto cell = std::dynamic_pointer_cast<NQShareCell>(view);
                cell && cell->shareButton()->index() == position) {
                return cell->shareButton();
            }
            for (const auto& child : view->subviews()) {
                views.push_back(child);
            }
        }
        return nullptr;
    };
    const std::pair<int, const char*> platforms[] = {{1, "新浪网"}, {2, "腾讯微博"}, {3, "人人网"}, {4, "腾讯空间"}};
    for (const auto& [position, title] : platforms) {
        SCOPED_TRACE(title);
        const auto button = linkButton(position);
        ASSERT_TRUE(button);
        driver.tap(*button);
        driver.wait(1);
        EXPECT_EQ(page()->shownFlipView(), page()->flipViewShareLogin());
        EXPECT_EQ(page()->lblTitle()->text(), title);
        const auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts.back()->message().find(WeiboSharedEngine::kNotAvailable), std::string::npos)
            << alerts.back()->message();
        ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0)); // 确定
        driver.wait(1);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_EQ(page()->shownFlipView(), page()->flipViewShare());
        EXPECT_EQ(page()->lblTitle()->text(), "分享");
    }
}

} // namespace
