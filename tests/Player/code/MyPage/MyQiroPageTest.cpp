// The my page, its settings and favourites items, on a temporary sandbox with real files and a real database.

#include "Player/code/Membership/NQUserInfoView.h"
#include "Player/code/Membership/NQVipPurchaseView.h"
#include "Player/code/MyPage/MyQiroViewController.h"
#include "Player/code/MyPage/NQFollowView.h"
#include "Player/code/MyPage/NQMasterCell.h"
#include "Player/code/MyPage/SettingView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/HistoryCommand.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ImageDownloader.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/URLOpener.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQBrowserOpener.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, std::size_t bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

struct LoadingCounter : SettingViewDelegate, NQFollowViewDelegate {
    int shown = 0;
    int removed = 0;
    std::string tip;
    void addLoading(int) override { ++shown; }
    void removeLoading() override { ++removed; }
    void showTip(const std::string& text) override { tip = text; }
};

class MyQiroTest : public ::testing::Test {
protected:
    void TearDown() override { SqlDBHelper::close(); }
    bool waitFor(const std::function<bool()>& pred) { return ns::RunLoop::main().runUntil(pred, 20.0); }
    static void addFavourite(const std::string& album) {
        MovieInfo info;
        info.setMovie_ID(album);
        info.setData_type(std::string(HistoryCommand::kFavourite));
        info.setTitle("片 " + album);
        ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(info));
    }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::shared_ptr<LoadingCounter> loading = std::make_shared<LoadingCounter>();
};

// The cache row shows the picture cache and the image downloader's disk cache in mebibytes; cleaning empties
// both and the interface data cache behind the loading pop-up and shows the smaller size.
TEST_F(MyQiroTest, CacheSizeAndCleaning) {
    EXPECT_EQ(SettingView::getCleanCacheButtonTitle(), "0.00M");
    writeFile(FileManager::appNormalPicCachePath() + "/a.jpg", 1024 * 1024);
    writeFile(FileManager::appNormalPicCachePath() + "/sub/b.jpg", 256 * 1024);
    writeFile(net::ImageDownloader::shared()->folder() + "/c.png", 256 * 1024);
    writeFile(FileManager::appUrlDataCachePath() + "/answer", 100);
    EXPECT_EQ(SettingView::getCleanCacheButtonTitle(), "1.50M");
    auto view = ns::make<SettingView>(ui::Rect(0, 0, 836, 653));
    view->setDelegate(loading);
    view->cleanCache();
    EXPECT_EQ(loading->shown, 1);
    ASSERT_TRUE(waitFor([&] { return loading->removed == 1; }));
    EXPECT_EQ(SettingView::getCleanCacheButtonTitle(), "0.00M");
    EXPECT_TRUE(fs::is_empty(FileManager::appUrlDataCachePath()));
}

// A picture cache path that is no folder cannot be read: it counts nothing and stays, the other cache is still
// measured and cleared.
TEST_F(MyQiroTest, UnreadableCacheFolderCountsNothing) {
    writeFile(FileManager::appNormalPicCachePath(), 4096);
    writeFile(net::ImageDownloader::shared()->folder() + "/c.png", 512 * 1024);
    EXPECT_EQ(SettingView::getCleanCacheButtonTitle(), "0.50M");
    SettingView::cleanCacheInfo();
    EXPECT_EQ(SettingView::getCleanCacheButtonTitle(), "0.00M");
    EXPECT_TRUE(fs::is_regular_file(FileManager::appNormalPicCachePath()));
}

// The switches store their settings; the cellular one tells the network listeners, the push one the app.
TEST_F(MyQiroTest, SwitchesStoreAndAnnounce) {
    auto view = ns::make<SettingView>(ui::Rect(0, 0, 836, 653));
    std::vector<std::string> posted;
    auto owner = std::make_shared<int>(0);
    for (const char* name : {kNetworkReachabilityChangedNotification, kOpenPushNotification}) {
        ns::NotificationCenter::shared()->addObserver(
            owner, name, nullptr, [&posted](const ns::Notification& n) { posted.push_back(n.name); });
    }
    ui::Switch control;
    control.setOn(false);
    view->operatorNetChanged(control);
    EXPECT_FALSE(SettingManager::operatorNetIsAllowed());
    view->operatoMovieJumpValueChanged(control);
    EXPECT_FALSE(SettingManager::operatorMovieJumpHeadTipIsAllowed());
    control.setOn(true);
    view->pushAction(control);
    EXPECT_TRUE(SettingManager::getStatusOfPush());
    EXPECT_EQ(posted, (std::vector<std::string>{kNetworkReachabilityChangedNotification, "OpenPush"}));
    ns::NotificationCenter::shared()->removeObserver(owner.get());
}

// Five favourites make grid rows of four and one; deleting one removes its row, clearing removes them all.
TEST_F(MyQiroTest, FavouritesGridDeleteAndClear) {
    for (const char* album : {"1", "2", "3", "4", "5"}) {
        addFavourite(album);
    }
    auto view = ns::make<NQFollowView>(ui::Rect(0, 0, 836, 653), HistoryCommand::kFavourite);
    view->setDelegate(loading);
    auto* grid = view->contentMatrixView().get();
    EXPECT_EQ(view->numberOfSectionsInMatrixView(grid), 2);
    EXPECT_EQ(view->matrixViewNumberOfCellsInSection(grid, 0), 4);
    EXPECT_EQ(view->matrixViewNumberOfCellsInSection(grid, 1), 1);
    EXPECT_FALSE(view->editButton()->isHidden());
    view->chooseMenuRow(0);
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(view->editButton()->titleForState(ui::ControlStateNormal), "完成");

    bool failed = false;
    NQFollowView::deleteOperation(HistoryCommand::kFavourite, {view->dataArray().front().ID()}, failed);
    EXPECT_FALSE(failed);
    view->refreshData();
    EXPECT_EQ(view->dataArray().size(), 4u);
    EXPECT_EQ(view->numberOfSectionsInMatrixView(grid), 1);

    auto alert = std::make_shared<ui::AlertView>("", "", std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                                 std::vector<std::string>{});
    alert->setTag(NQFollowView::kClearAlertTagBase + 2);
    view->alertViewDidDismissWithButtonIndex(*alert, 0); // "关闭": nothing
    EXPECT_EQ(view->dataArray().size(), 4u);
    view->alertViewDidDismissWithButtonIndex(*alert, 1);
    EXPECT_TRUE(view->dataArray().empty());
    EXPECT_TRUE(view->editButton()->isHidden());
    EXPECT_FALSE(view->isEditing());
}

// Follows need the network to be deleted: offline the tip says so and nothing changes.
TEST_F(MyQiroTest, FollowDeleteOfflineChangesNothing) {
    reachability->setFlags(net::FakeReachability::kNone);
    auto view = ns::make<NQFollowView>(ui::Rect(0, 0, 836, 653), HistoryCommand::kFollow);
    view->setDelegate(loading);
    NQUIButton button;
    button.setIndex(1);
    view->deleteAction(button);
    EXPECT_EQ(loading->tip, NQFollowView::kNoNetworkOnDelete);
    EXPECT_EQ(loading->shown, 0);
}

// A new page opens on row 0 with the marker at 282; the QR row without a login makes no view; "jumpToMyQiro"
// before the page is built opens it on the QR row; a login switches row 0 to the renew icons.
TEST_F(MyQiroTest, PageRowsMarkerAndJump) {
    auto page = ns::make<MyQiroViewController>();
    page->view();
    EXPECT_EQ(page->masterSelectedIndex(), 0);
    EXPECT_EQ(page->slideImageView()->frame().origin.y, 282);
    EXPECT_EQ(page->title(), "我的悦映");
    ASSERT_TRUE(page->userInfoView());
    EXPECT_EQ(page->userInfoView()->frame().size.height, 282);
    ASSERT_TRUE(page->vipPurchaseView());
    EXPECT_EQ(page->vipPurchaseView()->frame().size.width, 780);
    page->setMasterSelectedIndex(3);
    EXPECT_TRUE(page->settingView());
    EXPECT_FALSE(page->followView());
    page->tableViewDidSelectRowAtIndexPath(page->masterTableView().get(), {0, 1});
    EXPECT_EQ(page->followView()->dataType(), "0002");
    EXPECT_FALSE(page->settingView());
    page->setMasterSelectedIndex(4);
    EXPECT_EQ(page->masterSelectedIndex(), 4);
    EXPECT_EQ(page->slideImageView()->frame().origin.y, 282 + 44 * 4);
    EXPECT_FALSE(page->scanningView());
    EXPECT_TRUE(page->detailView()->subviews().empty());
    EXPECT_FALSE(page->followView());

    EXPECT_EQ(page->imageNormalArray()[0], "myqiro_open_vip_normal.png");
    SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "42"}, {"isvip", "1"}}));
    ns::NotificationCenter::shared()->post(kUserLoginSuccessNotification);
    EXPECT_EQ(page->imageNormalArray()[0], "myqiro_keep_vip_normal.png");
    EXPECT_EQ(page->masterSelectedIndex(), 4);

    auto later = ns::make<MyQiroViewController>();
    ns::NotificationCenter::shared()->post(ViewControllerNavManager::kJumpToMyQiroNotification);
    later->view();
    EXPECT_EQ(later->masterSelectedIndex(), 4);
    EXPECT_TRUE(later->scanningView());
}

TEST_F(MyQiroTest, RatingAddressFollowsTheSystemVersion) {
    MyQiroViewController::setSettings({"store.test", "123"});
    EXPECT_EQ(MyQiroViewController::ratingUrl(true), "https://store.test/app/id123");
    EXPECT_EQ(MyQiroViewController::ratingUrl(false),
              "https://store.test/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=123");
    MyQiroViewController::setSettings({});
}

// "给我们评分", tapped, hands the store's web page to the desktop's opener; without an opener that starts, or without
// the app's id in the store, the page says so.
TEST(MyQiroRating, TheRatingButtonOpensTheStorePageOrSaysItCannot) {
    ns::testing::TempSandbox sandbox;
    PopUpHarness h;
    auto opener = std::make_shared<ui::RecordingURLOpener>();
    ns::ScopedOverride<ui::URLOpener> openerScope{opener};
    MyQiroViewController::setSettings({"store.test", "123"});
    auto page = ns::make<MyQiroViewController>();
    h.window->setRootViewController(std::make_shared<ui::NavigationController>(page));
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(page->ratingButton()->window());
    h.driver.tap(*page->ratingButton());
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0].rfind("https://store.test/", 0), 0u) << opener->opened[0];
    auto toast = NQAutocloseToastView::sharedView();

    opener->answer = false;
    h.driver.tap(*page->ratingButton());
    EXPECT_EQ(opener->opened.size(), 2u);
    ASSERT_TRUE(toast->window());
    EXPECT_FALSE(toast->isHidden());
    EXPECT_EQ(toast->lblToast()->text(), nq_browser::kNoBrowser);
    toast->close(false);

    // Out of the box no store and no app id are configured, and a deployment may name only the id: no store page
    // is opened (none is built in), and the button says so.
    opener->answer = true;
    for (const MyQiroViewController::Settings& settings :
         {MyQiroViewController::Settings{}, MyQiroViewController::Settings{"", "123"}}) {
        SCOPED_TRACE(settings.appId);
        MyQiroViewController::setSettings(settings);
        h.driver.tap(*page->ratingButton());
        EXPECT_EQ(opener->opened.size(), 2u);
        ASSERT_TRUE(toast->window());
        EXPECT_FALSE(toast->isHidden());
        EXPECT_EQ(toast->lblToast()->text(), MyQiroViewController::kRatingUnavailable);
        toast->close(false);
    }
    MyQiroViewController::setSettings({});
    h.window->setRootViewController(nullptr);
}

} // namespace
