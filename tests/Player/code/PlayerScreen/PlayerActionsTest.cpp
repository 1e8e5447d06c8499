// What the player does besides playing, against the demo service, real media and a real history table: the top
// bar fed by a playing album, favourites and follows, a download of the playing video, the share flow, and the
// scan-to-login of a television.

#include "DownloadManager/NQDownloadCommand.h"
#include "Player/code/Detail/MovieDetailViewController.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/MyPage/Services/NQScanLogin.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayingInfo.h"
#include "Player/code/PlayerControls/NQPlayControlTopView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/HistoryCommand.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "Utility/TVUpdatePush.h"
#include "WeiBo/NQCommonMethod.h"
#include "WeiBo/NQWeiboComposerView.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "demo/src/ActionRoutes.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/ZXingWidgetController.h"
#include "platform/sdk/SocialStandIns.h"
#include "platform/sqlite/Database.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/NavigationController.h"
#include "service/MovieDetailModel.h"
#include "service/NQJSONModel.h"
#include "service/VideoModel.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"
#include "ui/LoadingView.h"
#include "ui/NQAutocloseToastView.h"

#include <future>
#include <map>
#include <mutex>
#include <set>

namespace {

using playertest::PlayerScreenTest;

// The download list as the download subsystem keeps it (vid -> status), read through the videos' lookup.
void listDownloadsFrom(const std::map<std::string, int>& list) {
    VideoModel::setDownloadRecordLookup([&list](const std::string& vid) {
        VideoModel::DownloadRecord record;
        if (auto it = list.find(vid); it != list.end()) {
            record.record = std::make_shared<NQDownloadCommand>();
            record.downloadStatus = std::to_string(it->second);
        }
        return record;
    });
}

class PlayerActionsTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        SettingManager::setFirstPlay(false);
        SqlDBHelper::close(); // a database of an earlier test's sandbox
        ASSERT_TRUE(SqlDBHelper::setUp()->isOpen());
        // The album update pushes as the service would take them (its registry route would shadow the play
        // routes of this service): recorded, each from the thread that made the call.
        TVUpdatePush::Operations pushes;
        pushes.add = [this](const std::string& album) {
            std::lock_guard lock(pushMutex);
            pushedAlbums.insert(album);
            pushedOnMain = pushedOnMain || ns::RunLoop::isMainThread();
            return true;
        };
        pushes.del = [this](const std::string& album) {
            std::lock_guard lock(pushMutex);
            pushedAlbums.erase(album);
            return true;
        };
        TVUpdatePush::install(pushes);
    }
    void TearDown() override {
        NQPlayProcess::setDownloadQueue({});
        VideoModel::setDownloadRecordLookup({});
        for (auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
        PlayerScreenTest::TearDown();
        TVUpdatePush::install({});
        SqlDBHelper::close();
    }

    static std::shared_ptr<NQMoviePlayerViewController> controller() {
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
        return container ? container->popMoivePlayer() : nullptr;
    }
    // Album 100001 opened as from a poster, until its stream is ready and plays (the progress timer runs).
    std::shared_ptr<NQMoviePlayerViewController> playAlbum() {
        media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
        ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
            2, false, "100001", "1", "海报", "", "9.0", 7);
        EXPECT_TRUE(waitFor([] {
            auto c = controller();
            return c && c->moviePlayer() && c->timerProgress();
        }));
        return controller();
    }
    // A player on screen in full screen without a play of its own.
    static std::shared_ptr<NQMoviePlayerViewController> openPlayer() {
        NQPopMoviePlayerView::sharedPopMoviePlayer();
        NQPopMoviePlayerView::show();
        auto player = controller();
        player->NQPlayControlSwitchPlayerStyle(1);
        return player;
    }
    static std::shared_ptr<MovieDetailModel> detail(const std::string& id, bool updating) {
        return NQJSONModel::modelWithJSON<MovieDetailModel>(ns::Value::dictionaryOf({{"id", id},
                                                                                     {"nameCn", "剧集" + id},
                                                                                     {"cid", "2"},
                                                                                     {"type", "1"},
                                                                                     {"at", "1"},
                                                                                     {"play", "1"},
                                                                                     {"jump", "0"},
                                                                                     {"pay", "0"},
                                                                                     {"isEnd", updating ? "0" : "1"}}));
    }
    static std::string toast() { return NQAutocloseToastView::sharedView()->lblToast()->text(); }
    static std::vector<std::string> albums(const char* type) {
        std::vector<std::string> out;
        for (const auto& row : HistoryCommand::searchAll(type)) {
            out.push_back(row.movie_ID().value_or(""));
        }
        return out;
    }
    // Taps the favourite button and waits for the table work to come back.
    bool tapFavourite(const std::shared_ptr<NQMoviePlayerViewController>& player) {
        const int before = posted(kFavNotifyChanged);
        player->viewTopPlayControl()->favButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        return waitFor([&] { return posted(kFavNotifyChanged) > before; });
    }
    std::string lastToast() const {
        std::string text;
        for (const auto& t : toasts) {
            text = t;
        }
        return text;
    }
    void logIn(const std::string& uid, const std::string& tvToken) {
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", uid}, {"username", "演示用户"}}));
        SettingManager::saveIntValueToUserDefaultsForKey(1, SettingManager::kIsLoginKey);
        SettingManager::setUserCenterTVToken(tvToken);
    }
    // The scanner read `text` (the scanning screen itself is the platform's).
    static void scan(const std::shared_ptr<NQMoviePlayerViewController>& player, const std::string& text) {
        media::ZXingWidgetController scanner(std::weak_ptr<media::ZXingDelegate>(player), true, false);
        player->zxingControllerDidScanResult(scanner, text);
    }

    std::mutex pushMutex;
    std::set<std::string> pushedAlbums; // pushMutex
    bool pushedOnMain = false;          // pushMutex
    std::vector<std::string> toasts;
    ns::Subscription toastRecorder = center->addObserver(
        kShowToastNotification, nullptr, [this](const ns::Notification& n) { toasts.push_back(n.object.text()); });
};

// The playing album fills the top bar: its title, a download button ready for a downloadable video, the
// favourite state from the table and the share button; a favourite toggled there lands in the favourites table
// and the second toggle removes it again and gives back the first image.
TEST_F(PlayerActionsTest, AFavouriteToggledInThePlayerShowsInTheFavouritesTable) {
    auto player = playAlbum();
    ASSERT_TRUE(player);
    auto bar = player->viewTopPlayControl();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->lblTitle()->text(), player->playProcess()->playingInfo()->video()->nameCn().value_or("?"));
    EXPECT_FALSE(bar->downloadButton()->isHidden());
    EXPECT_FALSE(bar->favButton()->isHidden());
    EXPECT_TRUE(bar->favButton()->isEnabled());
    EXPECT_FALSE(bar->shareButton()->isHidden());
    EXPECT_EQ(bar->favImage(), "md_fav_normal.png");

    ASSERT_TRUE(tapFavourite(player));
    EXPECT_EQ(albums(HistoryCommand::kFavourite), std::vector<std::string>{"100001"});
    EXPECT_EQ(bar->favImage(), "md_fav_hightlight.png");
    EXPECT_TRUE(bar->favButton()->isEnabled());
    EXPECT_EQ(toast(), "收藏成功");

    ASSERT_TRUE(tapFavourite(player));
    EXPECT_TRUE(albums(HistoryCommand::kFavourite).empty());
    EXPECT_EQ(bar->favImage(), "md_fav_normal.png");
    EXPECT_EQ(posted(kFavNotifyChanged), 2);

    // Moving on to another episode hides the album's buttons until the next stream is ready.
    player->NQPlayControlPlayNextEpisode();
    EXPECT_TRUE(bar->favButton()->isHidden());
    EXPECT_TRUE(bar->downloadButton()->isHidden());
    EXPECT_TRUE(bar->shareButton()->isHidden());
}

// A series still being updated is followed instead: online the follow registers the album's update pushes and
// lands in the follows table; offline it only says why and changes nothing, for both directions.
TEST_F(PlayerActionsTest, FollowingASeriesNeedsTheNetwork) {
    auto player = openPlayer();
    auto series = detail("300001", true);
    ASSERT_TRUE(series);
    player->playProcess()->setMovieDetail(series);
    player->resetPlayControlLayout();
    auto bar = player->viewTopPlayControl();
    ASSERT_TRUE(bar);
    const auto record = player->wrapMovieDetail();
    ASSERT_TRUE(record);
    bar->updateFavoriteButtonStatePlayStatus(*record, 0);
    EXPECT_EQ(bar->favImage(), "md_follow_normal.png");

    reachability->setFlags(net::FakeReachability::kNone);
    player->NQPlayControlFavoriteZAze();
    EXPECT_EQ(toast(), "追剧失败\n请检查您的网络");
    EXPECT_TRUE(albums(HistoryCommand::kFollow).empty());
    EXPECT_EQ(bar->favImage(), "md_follow_normal.png");
    EXPECT_TRUE(bar->favButton()->isEnabled());
    EXPECT_EQ(posted(kFavNotifyChanged), 0);

    reachability->setFlags(net::FakeReachability::kWifi);
    player->NQPlayControlFavoriteZAze();
    EXPECT_FALSE(bar->favButton()->isEnabled()); // while the table and the push registration work
    ASSERT_TRUE(waitFor([&] { return posted(kFavNotifyChanged) == 1; }));
    EXPECT_EQ(albums(HistoryCommand::kFollow), std::vector<std::string>{"300001"});
    {
        std::lock_guard lock(pushMutex);
        EXPECT_EQ(pushedAlbums, std::set<std::string>{"300001"});
        EXPECT_FALSE(pushedOnMain); // the blocking registration never runs on the main thread
    }
    EXPECT_EQ(bar->favImage(), "md_follow_select.png");
    EXPECT_EQ(toast(), "追剧成功");

    reachability->setFlags(net::FakeReachability::kNone);
    player->NQPlayControlFavoriteZAze();
    EXPECT_EQ(toast(), "取消追剧失败\n请检查您的网络");
    EXPECT_EQ(albums(HistoryCommand::kFollow), std::vector<std::string>{"300001"});
    EXPECT_EQ(bar->favImage(), "md_follow_select.png");
}

// The player closed while a follow still registers (a slow service): the follow's box over the whole window goes
// with it, so the page beneath takes touches again; the registration still ends in the table.
TEST_F(PlayerActionsTest, ClosingThePlayerDuringAFollowTakesItsBoxAway) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    TVUpdatePush::Operations pushes;
    pushes.add = [opened](const std::string&) {
        opened.wait();
        return true;
    };
    pushes.del = [](const std::string&) { return true; };
    TVUpdatePush::install(pushes);

    auto player = openPlayer();
    player->playProcess()->setMovieDetail(detail("300002", true));
    player->resetPlayControlLayout();
    player->NQPlayControlFavoriteZAze();
    const auto box = player->ltloadingView();
    ASSERT_TRUE(box && box->window());

    NQPopMoviePlayerView::dismiss(false);
    player.reset();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(controller());
    EXPECT_FALSE(box->superview());
    gate.set_value();
    EXPECT_TRUE(waitFor([] { return !HistoryCommand::searchAll(HistoryCommand::kFollow).empty(); }));
}

// A download of the playing video from the top bar is queued with the download subsystem and the button turns
// to "downloading" and stays disabled; a video the queue refuses leaves the bar as it was.
TEST_F(PlayerActionsTest, ADownloadOfThePlayingVideoUpdatesTheTopBar) {
    std::map<std::string, int> queued; // vid -> status, as the download subsystem keeps them
    bool refuse = false;
    NQPlayProcess::DownloadQueue queue;
    queue.insert = [&](const std::shared_ptr<MovieDetailModel>&, const std::shared_ptr<VideoModel>& video, int,
                       const std::string&) {
        if (refuse) {
            return false;
        }
        queued[video->id().value_or("")] = 16;
        return true;
    };
    NQPlayProcess::setDownloadQueue(queue);
    listDownloadsFrom(queued);
    auto player = playAlbum();
    ASSERT_TRUE(player);
    auto bar = player->viewTopPlayControl();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->downloadImage(), "mp_download.png");
    ASSERT_TRUE(bar->downloadButton()->isEnabled());

    refuse = true;
    bar->downloadButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(bar->downloadImage(), "mp_download.png");
    EXPECT_TRUE(queued.empty());

    refuse = false;
    bar->downloadButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(queued.count(player->playProcess()->playingInfo()->vid().value_or("")), 1u);
    EXPECT_EQ(bar->downloadImage(), "mp_download_downloading.png");
    EXPECT_FALSE(bar->downloadButton()->isEnabled());
    EXPECT_EQ(toast(), "成功添加至下载列表");

    // The next ready stream of the same video reads the download list: queued, so still "downloading".
    bar->updateDownloadButtonStateIsCopyrighPermitted(player->playProcess()->playingInfo()->video(), 0, true);
    EXPECT_EQ(bar->downloadImage(), "mp_download_downloading.png");
    EXPECT_FALSE(bar->downloadButton()->isEnabled());
}

// A sharing engine whose platforms are logged in (the desktop has no platform libraries).
class LoggedInEngine : public WeiboSharedEngine {
public:
    int getStatusByShareType(int) override { return 1; }
};

// A share from the panel behind the player interrupts playback; when the process goes on to the composer a
// full-screen player turns to half screen, the composer opens in the album's detail pop-up with the playing
// video's share text (the pop-up sends it and hears the result), and playback resumes. A platform that cannot
// log in ends the share when its alert is dismissed.
TEST_F(PlayerActionsTest, TheShareFlowTurnsToHalfScreenAndResumesAtTheEnd) {
    auto popUp = std::make_shared<NQPopMovieDetailView>();
    ns::ScopedOverride<NQPopMovieDetailView> popUpScope(popUp);
    auto player = playAlbum();
    ASSERT_TRUE(player);
    ASSERT_EQ(player->playerStyle(), 1);
    {
        ns::ScopedOverride<WeiboSharedEngine> engine(std::make_shared<LoggedInEngine>());
        player->NQPlayControlShare(2);
        EXPECT_EQ(player->playerStyle(), 0);
        EXPECT_EQ(player->playInterruptFlag() & 2u, 0u);
        EXPECT_TRUE(WeiboSharedEngine::sharedWeiboSharedEngine()->getSelStatusByShareType(2));
        EXPECT_TRUE(popUp->window());
        EXPECT_EQ(popUp->movieDetail(), player->playProcess()->movieDetail());
        const auto& composer = popUp->page()->composerView();
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->shareType(), 2);
        EXPECT_EQ(composer->appendText().rfind("我正在看#", 0), 0u) << composer->appendText();
        EXPECT_EQ(WeiboSharedEngine::sharedWeiboSharedEngine()->resultDelegate().get(),
                  static_cast<WeiBoSharedDelegate*>(popUp->page().get()));
    }
    popUp->close(false);

    // The platform refuses the login (its answer comes on the main loop): "登录失败！", and the share ends with the
    // alert.
    auto standIns = std::make_shared<sdk::SocialStandIns>();
    standIns->login = sdk::SocialOutcome::Failure;
    ns::ScopedOverride<sdk::SocialStandIns> script(standIns);
    player->NQPlayControlShare(0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_NE(player->playInterruptFlag() & 2u, 0u);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.back()->message(), "登录失败！");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
    EXPECT_EQ(player->playInterruptFlag() & 2u, 0u);

    // WeChat is not installed: the user reads so, and the share ends the same way.
    player->NQPlayControlShare(1);
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.back()->message(), WeiboSharedEngine::kWeiXinNotInstalled);
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
    EXPECT_EQ(player->playInterruptFlag() & 2u, 0u);
}

// Scan-to-login of a television: only a logged-in user's scan is sent, signed with the configured word; an
// expired login is forgotten; a refusal offers "重试", which sends the same text again, and "取消", which sends
// nothing.
TEST_F(PlayerActionsTest, ScanToLoginSendsTheKeptTextSignedWithTheConfiguredSalt) {
    (*config)->setSalt("scanLogin", "TestSalt-11");
    auto player = openPlayer();
    const std::string code = std::string(demo::ActionRoutes::kTvCodePrefix) + "a&b=c";

    scan(player, code);
    EXPECT_EQ(lastToast(), "请先登录");
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(demo::ActionRoutes::scanLogins().empty());

    logIn("8001", "tv-token-1");
    scan(player, code);
    ASSERT_TRUE(waitFor([&] { return lastToast() == "登录成功"; }));
    auto sent = demo::ActionRoutes::scanLogins();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].guid, code); // escaped on the wire, whole at the service
    EXPECT_EQ(sent[0].tk, "tv-token-1");
    EXPECT_EQ(sent[0].key, md5(code + "8001" + "TestSalt-11"));

    scan(player, demo::ActionRoutes::kRefusedCode);
    ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
    auto alert = ui::AlertView::visibleAlerts().back();
    EXPECT_EQ(alert->tag(), NQMoviePlayerViewController::kScanLoginFailedAlertTag);
    ASSERT_EQ(alert->buttonTitleAtIndex(1), "重试");
    ASSERT_TRUE(alert->tapButtonAtIndex(1));
    ASSERT_TRUE(waitFor([] { return demo::ActionRoutes::scanLogins().size() == 3; }));
    EXPECT_EQ(demo::ActionRoutes::scanLogins()[2].guid, demo::ActionRoutes::kRefusedCode);
    ASSERT_TRUE(waitFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
    ASSERT_TRUE(ui::AlertView::visibleAlerts().back()->tapButtonAtIndex(0)); // "取消"
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(demo::ActionRoutes::scanLogins().size(), 3u);

    // The scanner comes from the push-to-TV flow on the player's navigator and goes 1 s after a login. The
    // return after the first login above finds the player on top and leaves it there.
    clock.advance(1.0);
    ASSERT_TRUE(controller());
    ViewControllerNavManager::targets().makeQRScanner = [](const std::shared_ptr<ui::ViewController>& caller, int) {
        return std::make_shared<media::ZXingWidgetController>(std::dynamic_pointer_cast<media::ZXingDelegate>(caller),
                                                              true, false);
    };
    player->NQPlayControlLoginToTv();
    auto navigator = player->navigationController();
    ASSERT_TRUE(navigator);
    auto scanner = std::dynamic_pointer_cast<media::ZXingWidgetController>(navigator->topViewController());
    ASSERT_TRUE(scanner);
    ASSERT_EQ(scanner->delegate(), player);
    toasts.clear();
    scanner->delegate()->zxingControllerDidScanResult(*scanner, code);
    ASSERT_TRUE(waitFor([&] { return lastToast() == "登录成功"; }));
    EXPECT_EQ(demo::ActionRoutes::scanLogins().size(), 4u);
    clock.advance(0.9);
    EXPECT_EQ(navigator->topViewController(), scanner);
    clock.advance(0.2);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(navigator->topViewController(), player);

    // The service says the login expired (1002): the stored login goes.
    SettingManager::setUserCenterTVToken(std::string(demo::ActionRoutes::kExpiredToken));
    scan(player, code);
    ASSERT_TRUE(waitFor([&] { return lastToast() == "登录信息已过期,请重新登录"; }));
    EXPECT_FALSE(SettingManager::isUserLogin());
    EXPECT_EQ(SettingManager::getValueFromUserDefaults(SettingManager::kIsLoginKey), 0);
    toasts.clear();
    scan(player, code);
    EXPECT_EQ(lastToast(), "请先登录");
}

// The player's scanner sends only a login code, as the my page's scanner decides: a file address, a web address,
// an over-long or broken text is refused with its tip and nothing goes out.
TEST_F(PlayerActionsTest, ScanToLoginSendsNothingButALoginCode) {
    auto player = openPlayer();
    logIn("8001", "tv-token-1");
    const std::pair<std::string, std::string> cases[] = {
        {"file:///etc/passwd", "不支持此类二维码"},
        {"javascript:alert(1)", "不支持此类二维码"},
        {"https://example.com/page", "不是电视登录二维码"},
        {"   ", "不是电视登录二维码"},
        {std::string(NQScanLogin::kMaxTextBytes + 1, 'a'), "二维码内容过长，无法识别"},
        {"code\x01with-control", "二维码内容无效，无法识别"},
    };
    for (const auto& [text, tip] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        toasts.clear();
        scan(player, text);
        EXPECT_EQ(lastToast(), tip);
    }
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(demo::ActionRoutes::scanLogins().empty());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// Episodes chosen in download mode: a new one is queued (as from the half-screen player unless the sender is the
// full-screen pane); one already in the list only says so in full screen, finished or not; in half screen a
// finished one says so and a running one offers to delete its download, which "取消" leaves untouched.
TEST_F(PlayerActionsTest, EpisodesChosenInDownloadModeAreQueuedOrOfferedForDeletion) {
    std::map<std::string, int> listed;
    std::vector<std::string> queuedAs; // vid and "half" or "full"
    std::vector<std::string> removed;
    NQPlayProcess::DownloadQueue queue;
    queue.insert = [&](const std::shared_ptr<MovieDetailModel>&, const std::shared_ptr<VideoModel>& video, int,
                       const std::string& fileName) {
        queuedAs.push_back(video->id().value_or("") + (fileName.empty() ? "" : " queued"));
        listed[video->id().value_or("")] = 16;
        return true;
    };
    queue.statusOfVid = [&](const std::string& vid) -> std::optional<int> {
        auto it = listed.find(vid);
        return it == listed.end() ? std::nullopt : std::optional<int>(it->second);
    };
    queue.pause = [&](const std::string& vid) { listed[vid] = 2; };
    NQPlayProcess::setDownloadQueue(queue);
    // A running download hears its delete through this notification.
    auto deleted =
        ns::NotificationCenter::shared()->addObserver("deleteDownload210001", nullptr, [&](const ns::Notification&) {
            removed.push_back("210001");
            listed.erase("210001");
        });
    listDownloadsFrom(listed);
    auto episode = [](const std::string& vid, bool downloadable) {
        auto video = std::make_shared<VideoModel>();
        video->setId(vid);
        video->setMid("m" + vid);
        video->setDownload(downloadable);
        video->set__brList(std::vector<std::string>{"mp4_350", "mp4_1000"});
        return video;
    };
    auto player = openPlayer();
    player->playProcess()->setMovieDetail(detail("100001", false));
    player->NQPlayControlSwitchEpisodeType(2);

    player->NQPlayControlSelectEpisodeWithPlayerStyle(episode("210001", false), 1); // not downloadable
    EXPECT_TRUE(queuedAs.empty());
    player->NQPlayControlSelectEpisodeWithPlayerStyle(episode("210001", true), 1);
    EXPECT_EQ(queuedAs, std::vector<std::string>{"210001 queued"});
    EXPECT_EQ(lastToast(), "成功添加至下载列表");

    listed["220001"] = 4;
    for (const char* vid : {"210001", "220001"}) {
        toasts.clear();
        player->NQPlayControlSelectEpisodeWithPlayerStyle(episode(vid, true), 1);
        EXPECT_EQ(lastToast(), "已添加到下载任务") << vid;
    }

    player->NQPlayControlSwitchPlayerStyle(0);
    player->NQPlayControlSwitchEpisodeType(2);
    player->NQPlayControlSelectEpisodeWithPlayerStyle(episode("220001", true), 0);
    EXPECT_EQ(lastToast(), "已下载完！");
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    for (int button : {0, 1}) { // "取消", then "删除"
        player->NQPlayControlSelectEpisodeWithPlayerStyle(episode("210001", true), 0);
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts.back()->tag(), NQMoviePlayerViewController::kDeleteDownloadAlertTag);
        EXPECT_EQ(alerts.back()->message(), "正在下载，是否删除下载任务");
        EXPECT_EQ(player->selectVideo()->id(), "210001");
        ASSERT_TRUE(alerts.back()->tapButtonAtIndex(button));
    }
    EXPECT_EQ(removed, std::vector<std::string>{"210001"});
    EXPECT_EQ(listed.count("210001"), 0u);
    EXPECT_EQ(queuedAs.size(), 1u);

    // A prompt still open when the player closes goes with it.
    listed["230001"] = 1;
    player->NQPlayControlSelectEpisodeWithPlayerStyle(episode("230001", true), 0);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    player.reset();
    NQPopMoviePlayerView::dismiss(false);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// The top bar's share button opens the detail pop-up on the album's share view with the share text and the
// video's play page; the button stays pressed until the pop-up closes.
TEST_F(PlayerActionsTest, TheShareButtonHandsTheAlbumAndItsShareTextToTheDetailPopUp) {
    auto popUp = std::make_shared<NQPopMovieDetailView>();
    ns::ScopedOverride<NQPopMovieDetailView> popUpScope(popUp);
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value("http://web.example/ptv/vplay/{VID}.html"),
                                                        SettingManager::kMovieSharePlayUrlKey);
    auto player = openPlayer();
    auto album = detail("100001", false);
    player->playProcess()->setMovieDetail(album);
    auto video = std::make_shared<VideoModel>();
    video->setId("200001");
    video->setNameCn("第1集");
    player->playProcess()->playingInfo()->setVideo(video);
    player->resetPlayControlLayout();
    auto bar = player->viewTopPlayControl();
    ASSERT_TRUE(bar);
    bar->updateShareButtonStatePlayStatus(video, 0);
    bar->shareButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(popUp->movieDetail(), album);
    EXPECT_TRUE(popUp->showsShareView());
    EXPECT_EQ(popUp->shareJujiDetailInfo(), "我正在看#第1集# ");
    EXPECT_EQ(popUp->shareUrl(), "http://web.example/ptv/vplay/200001.html");
    EXPECT_TRUE(popUp->window());
    EXPECT_EQ(bar->shareImage(), "md_share_select.png");
    popUp->close(false);
    EXPECT_EQ(bar->shareImage(), "md_share_normal.png");

    // Without the album the pop-up is asked for the video itself.
    player->playProcess()->setMovieDetail(nullptr);
    player->playProcess()->setPid(std::nullopt);
    player->NQPlayControlShareZAze();
    EXPECT_EQ(popUp->movieId(), "200001");
    EXPECT_EQ(popUp->movieType(), "3");
    popUp->close(false);
}

} // namespace
