/*
 * Drives the boot screen through its own API and through whole app launches, with a clock stepped
 * by hand, a local service and a network that can be switched off. The fixture launches the app,
 * then collects the text of each end notification in `ends`, so a case can tell "0" (nothing to
 * show) from "1" (a picture was up). Cases store picture rows and cached bytes first and show a
 * view afterwards, because the picture is chosen during the show. The launch tests do without the
 * fixture and start the app repeatedly in one harness, so that rows, cached files and the rotation
 * index carry over.
 */
#include "Player/code/AppShell/NQBootingView.h"

#include "Player/code/AppShell/BootImageCommand.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "advertising/VHMAdRequest.h"
#include "demo/src/BootRoutes.h"
#include "demo/src/PosterRoutes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"
#include "service/ImageCacheManager.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using appshelltest::AppShellHarness;

class BootingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Launched offline: answers of a launch land whenever loopback delivers them, in the middle of a case's
        // clock steps. The network comes back for the pictures a case fetches.
        harness.reachability->setFlags(net::FakeReachability::kNone);
        delegate = harness.launch();
        harness.reachability->setFlags(net::FakeReachability::kWifi);
        // Subscribed after the launch, so an end that the launch's own boot screen announces
        // inside `launch()` does not reach `ends`.
        finished = ns::NotificationCenter::shared()->addObserver(
            kBootingShowFinishedNotification, nullptr,
            [this](const ns::Notification& n) { ends.push_back(n.object.text()); });
    }
    // Stops downloads a case started for uncached pictures, so they do not run on into the next
    // case.
    void TearDown() override { ImageCacheManager::cancleDownloaders(); }

    // A current boot picture whose cached copy is `width` pixels wide (0: not cached), at the demo's address.
    std::string addPicture(const std::string& name, int width, int priority = 0) {
        const std::string url = harness.service.url("/boot/" + name + ".jpg");
        const ns::Date now = ns::Date::now();
        // Valid from a minute ago until a day ahead, so the row stays current however long the
        // case runs.
        EXPECT_TRUE(BootImageCommand::insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(
            url, now.addingTimeInterval(-60), now.addingTimeInterval(86400), priority, "1", "500"));
        // The width doubles as the picture's identity: cases give different widths and read them
        // back with `shownWidth()`. With 0 only the row exists, and a case may cache bytes of its
        // own under the returned address.
        if (width > 0) {
            cache(url, demo::PosterRoutes::posterPNG(name, "开机画面", width, 768));
        }
        return url;
    }
    static void cache(const std::string& url, const std::string& bytes) {
        // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper; the
        // calling case carries on.
        ASSERT_TRUE(ImageCacheManager::setImageDataForUrlStringWithType(bytes, url, NQBootingView::kAdImageCacheType));
    }
    // The width of the picture on the boot screen (0 for none).
    static double shownWidth(const NQBootingView& view) {
        const auto& image = view.viewImgAdvertise()->image();
        return image ? image->size().width : 0;
    }
    // `show()` picks the picture and may announce the end before it returns, so rows, cache,
    // settings and `ends` must be prepared before this call.
    std::shared_ptr<NQBootingView> showBoot() {
        auto view = ns::make<NQBootingView>();
        view->show(false);
        return view;
    }
    std::string title(const NQBootingView& view) const {
        return view.btnCounter()->titleForState(ui::ControlStateNormal).value_or("");
    }

    // Declared first, so it is built before the delegate and the subscription and destroyed after
    // them.
    AppShellHarness harness;
    std::shared_ptr<QiroZazeClientAppDelegate> delegate;
    ns::Subscription finished;
    std::vector<std::string> ends;
};

// The label reads 3 before the first tick and the first tick writes 3 again, so three numbers take
// four ticks: 3, 2, 1, end.
TEST_F(BootingViewTest, ABootPictureCountsDownFourTicksThenEndsWithOne) {
    addPicture("a", 300);
    auto view = showBoot();
    ASSERT_EQ(shownWidth(*view), 300);
    EXPECT_TRUE(view->superview());
    EXPECT_TRUE(view->bendingAngleView()->isAnimating());
    EXPECT_EQ(title(*view), "3");
    for (const char* expected : {"3", "2", "1"}) {
        harness.clock.advance(1.0);
        EXPECT_EQ(title(*view), expected);
        EXPECT_TRUE(ends.empty());
    }
    harness.clock.advance(1.0);
    EXPECT_EQ(ends, std::vector<std::string>{"1"});
    EXPECT_FALSE(view->closeTimer());
    EXPECT_FALSE(view->bendingAngleView()->isAnimating());
    // Five more seconds would hold another full countdown. A single entry in `ends` shows that the
    // timer really stopped, and by then the view has also left its superview.
    harness.clock.advance(5.0);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(view->superview());
}

TEST_F(BootingViewTest, WithNothingUsableTheEndIsAnnouncedInsideShowWithZero) {
    auto empty = showBoot();
    // The clock has not moved yet, so this "0" was posted synchronously by `show()`, and no
    // countdown was started.
    EXPECT_EQ(ends, std::vector<std::string>{"0"});
    EXPECT_FALSE(empty->closeTimer());

    // Missing, truncated and not a picture at all: skipped, and the broken copies leave the cache.
    addPicture("missing", 0);
    const std::string truncated = addPicture("truncated", 0);
    // The first half of a real PNG: it begins like a picture but cannot be decoded to the end.
    const std::string png = demo::BootRoutes::bootPNG("truncated");
    cache(truncated, png.substr(0, png.size() / 2));
    const std::string text = addPicture("text", 0);
    cache(text, "开机画面暂不可用");
    // Drops the "0" of the empty show above, so that the next comparison sees the second view's
    // end alone.
    ends.clear();
    auto broken = showBoot();
    EXPECT_EQ(ends, std::vector<std::string>{"0"});
    EXPECT_FALSE(ImageCacheManager::isExistFileFromUrlStringWithType(truncated, NQBootingView::kAdImageCacheType));
    EXPECT_FALSE(ImageCacheManager::isExistFileFromUrlStringWithType(text, NQBootingView::kAdImageCacheType));
}

TEST_F(BootingViewTest, RotationTakesTheNextPositionModuloTheCurrentPictures) {
    addPicture("p0", 100);
    addPicture("p1", 101);
    addPicture("p2", 102);
    struct Case {
        int stored;
        int shown;
    };
    // The position shown is (stored + 1) % 3: -1 gives 0, 7 gives 8 % 3 = 2, 9 gives 10 % 3 = 1.
    // The largest int gives 2147483648 % 3 = 2, a sum that does not fit in an int, so the
    // calculation must not add one in plain int arithmetic.
    for (const Case c : {Case{-1, 0}, Case{2, 0}, Case{0, 1}, Case{1, 2}, Case{7, 2}, Case{9, 1},
                         Case{std::numeric_limits<int>::max(), 2}}) {
        SCOPED_TRACE(c.stored);
        SettingManager::setBootingIndex(c.stored);
        const auto view = ns::make<NQBootingView>();
        // Called directly, without `show()`: this one call chooses the picture, puts it in the
        // image view and saves the new index, which is what the two checks below read.
        ASSERT_TRUE(view->shouldShowCMSBooting());
        EXPECT_EQ(shownWidth(*view), 100 + c.shown);
        EXPECT_EQ(SettingManager::getBootingIndex(), c.shown);
    }
}

TEST_F(BootingViewTest, AnUncachedNextPictureGivesWayToTheFirstCachedOneAndIsFetched) {
    const std::string first = addPicture("u0", 0);
    addPicture("c1", 201);
    const std::string next = addPicture("u2", 0);
    // Stored 1 makes position 2 (u2) the next, but it has no cached file. The search then goes
    // from the front, passes u0, which is uncached too, and settles on c1 at position 1, so the
    // saved index stays 1.
    SettingManager::setBootingIndex(1);
    const auto view = ns::make<NQBootingView>();
    ASSERT_TRUE(view->shouldShowCMSBooting());
    EXPECT_EQ(shownWidth(*view), 201);
    EXPECT_EQ(SettingManager::getBootingIndex(), 1);
    // The picture met before the cached one is fetched for a later launch; a real JPEG arrives.
    ASSERT_TRUE(harness.waitFor(
        [&] { return ImageCacheManager::isExistFileFromUrlStringWithType(first, NQBootingView::kAdImageCacheType); }));
    // Type 2 has to lead to the same cache folder as `kAdImageCacheType`, or the file just waited
    // for would not be found here.
    const std::string path = ImageCacheManager::getLocalFilePathFromUrlStringWithType(first, 2);
    EXPECT_TRUE(ui::Image::imageWithContentsOfFile(path));
    // Being next in the rotation does not get u2 requested; only u0, passed on the way to c1, was
    // downloaded.
    EXPECT_EQ(harness.service.requestCount("/boot/u2.jpg"), 0u);
    (void)next;
}

TEST_F(BootingViewTest, TheAdPictureShowsOnlyWithAdsOnAndEndsOnTheFirstTickWithoutAnAdView) {
    addPicture("ad", 400, BootImageCommand::kAdPriority);
    addPicture("boot", 300);
    // The ad row is already stored and cached at this point, yet with the switch off the ordinary
    // picture is chosen.
    auto off = showBoot();
    EXPECT_EQ(shownWidth(*off), 300);

    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kAdvertiseConfigedKey);
    ends.clear();
    auto on = showBoot();
    EXPECT_EQ(shownWidth(*on), 400);
    // The count starts at 0 here instead of 3, so the first tick already ends the screen. `off`
    // has had at most one of its four ticks by then, so the single "1" below comes from `on`.
    EXPECT_EQ(title(*on), "0");
    harness.clock.advance(1.0);
    EXPECT_EQ(ends, std::vector<std::string>{"1"});
}

TEST_F(BootingViewTest, TheCornerCurlsThePageAwayOnceAndTheCountdownStops) {
    addPicture("curl", 300);
    auto view = showBoot();
    ui::TestDriver driver(delegate->window());
    const ui::Rect corner = NQBootingView::cornerHitArea();
    // The area fills the lower right corner of a 1024 x 768 screen: 904 + 120 = 1024 and 648 + 120
    // = 768.
    EXPECT_EQ(corner, ui::Rect(904, 648, 120, 120));

    // x = 884 lies 20 points left of the area. The 0.6 seconds that follow outlast the curl's 0.5
    // but stay below one tick, so an end in that time could only have come from this tap.
    driver.tap(*view->recognizerView(), {corner.minX() - 20, corner.minY() + 10});
    harness.clock.advance(0.6);
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(view->closeTimer());

    driver.tap(*view->recognizerView(), {corner.minX() + 30, corner.minY() + 30});
    // A second tap while the page is curling must not start another curl or post another end. The
    // timer is stopped at the first tap already, whereas the notification waits until the curl is
    // over.
    driver.tap(*view->recognizerView(), {corner.minX() + 40, corner.minY() + 40});
    EXPECT_FALSE(view->closeTimer());
    EXPECT_TRUE(NQBootingView::isCurling());
    EXPECT_TRUE(ends.empty());
    harness.clock.advance(0.5);
    EXPECT_EQ(ends, std::vector<std::string>{"1"});
    EXPECT_FALSE(NQBootingView::isCurling());
    // Long enough for all four ticks, had the countdown still been running beside the curl.
    harness.clock.advance(5.0);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(view->superview());
}

TEST_F(BootingViewTest, AnUpwardSwipeOnTheCornerEndsTheScreen) {
    addPicture("swipe", 300);
    auto view = showBoot();
    ui::TestDriver driver(delegate->window());
    const ui::Rect corner = NQBootingView::cornerHitArea();
    // The swipe is given bare points without a view, unlike `tap()`, so they are converted to
    // window coordinates first.
    const auto toWindow = [&](ui::Point p) { return view->recognizerView()->convertPointToView(p, nullptr); };
    // Runs from y = 766 up to y = 698 at x = 964, so both ends lie within the corner area. The end
    // arrives after 0.6 seconds, well before the four ticks of the countdown.
    driver.swipe(toWindow({corner.minX() + 60, corner.minY() + 118}),
                 toWindow({corner.minX() + 60, corner.minY() + 50}));
    harness.clock.advance(0.6);
    EXPECT_EQ(ends, std::vector<std::string>{"1"});
}

// The launch's boot screen: the next picture at each launch, the tab bar's bottom bar once it ends.
TEST(BootingLaunchTest, EachLaunchShowsTheNextPictureBeforeTheTabBar) {
    AppShellHarness harness;
    bool folders = false;
    ImageCacheManager::initCacheDirectory([&folders] { folders = true; });
    // The cache folders are reported through a callback, and the pictures below can only be stored
    // once they exist.
    ASSERT_TRUE(harness.waitFor([&] { return folders; }));
    const ns::Date now = ns::Date::now();
    // Widths 500 and 501 tell the two pictures apart in the launches below.
    for (int i = 0; i < 2; ++i) {
        const std::string url = harness.service.url("/boot/launch" + std::to_string(i) + ".png");
        ASSERT_TRUE(BootImageCommand::insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(
            url, now.addingTimeInterval(-60), now.addingTimeInterval(86400), 0, "1", ""));
        ASSERT_TRUE(ImageCacheManager::setImageDataForUrlStringWithType(
            demo::PosterRoutes::posterPNG("launch", "开机画面", 500 + i, 768), url, 2));
    }
    // Offline, so the home page's answer (with boot pictures of its own) cannot replace these rows between launches
    // at whatever moment it arrives over loopback.
    harness.reachability->setFlags(net::FakeReachability::kNone);
    // Two pictures and three launches: the third wraps round to the first, (1 + 1) % 2 = 0.
    for (int expected : {0, 1, 0}) {
        SCOPED_TRACE(expected);
        // Each round gets a new application object. The delegate is declared after it and so is
        // destroyed before the previous application is put back.
        ns::ScopedOverride<ui::Application> app(std::make_shared<ui::Application>());
        auto delegate = harness.launch();
        auto tabBar = delegate->rootViewController();
        auto boot = tabBar->viewBooting();
        ASSERT_TRUE(boot && boot->superview());
        EXPECT_EQ(boot->viewImgAdvertise()->image()->size().width, 500 + expected);
        EXPECT_FALSE(delegate->isBootingFinished());
        EXPECT_FALSE(tabBar->tabBackground()->superview());
        // Exactly the four ticks of the countdown; the bar's background joins its superview only
        // after them.
        harness.clock.advance(4.0);
        EXPECT_TRUE(delegate->isBootingFinished());
        EXPECT_TRUE(tabBar->tabBackground()->superview());
        ImageCacheManager::cancleDownloaders();
    }
}

} // namespace

namespace {

// The home page stores the boot pictures of its answer through the shell services the app delegate installs;
// they are fetched and show at the next launch.
TEST(BootingLaunchTest, TheHomeAnswersBootPicturesShowAtTheNextLaunch) {
    AppShellHarness harness;
    {
        auto first = harness.launch();
        EXPECT_EQ(first->rootViewController()->viewBooting()->superview(), nullptr); // nothing cached yet
        ASSERT_TRUE(harness.waitFor([] { return BootImageCommand::searchAll().size() == 2; }));
        // A row alone is not enough for the next start, which shows cached pictures only, so the
        // wait goes on until both files are there. `row.name` holds the picture's address, which
        // is also the cache key.
        ASSERT_TRUE(harness.waitFor([] {
            for (const auto& row : BootImageCommand::searchAll()) {
                if (!ImageCacheManager::isExistFileFromUrlStringWithType(row.name, 2)) {
                    return false;
                }
            }
            return true;
        }));
    }
    ns::ScopedOverride<ui::Application> app(std::make_shared<ui::Application>());
    auto second = harness.launch();
    auto boot = second->rootViewController()->viewBooting();
    ASSERT_TRUE(boot->superview());
    EXPECT_EQ(boot->viewImgAdvertise()->image()->size(), (ui::Size{1024, 768}));
    // The first start had nothing to show and used up no place in the rotation; otherwise this
    // would be 1.
    EXPECT_EQ(SettingManager::getBootingIndex(), 0);
    ImageCacheManager::cancleDownloaders();
}

// The booting ad the home page asks for at one start shows at the next: with ads on from an earlier start, the
// first start's boot screen reading the (still missing) ad cache file does not replace the home page's request, so
// its picture is stored and fetched then, and the second start shows it.
TEST(BootingLaunchTest, TheBootAdAskedForAtOneStartShowsAtTheNext) {
    AppShellHarness harness;
    const std::string zot = harness.service.url("/zot/");
    // Points the ad requests at the local service. The setting is static and outlives the harness,
    // hence the reset on the last line.
    VHMDebugManager::setServers({zot, zot, zot + "va/", zot + "va/", "http://cdn."});
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kAdvertiseConfigedKey);
    // Gives the ad's address only when a current row exists and its file is cached, so one wait
    // covers both storing and downloading.
    const auto adPicture = [] {
        const auto rows = BootImageCommand::searchNotOutOfDateByPriority(BootImageCommand::kAdPriority);
        return rows.empty() || !ImageCacheManager::isExistFileFromUrlStringWithType(rows.front().name, 2)
                   ? std::string()
                   : rows.front().name;
    };
    {
        auto first = harness.launch();
        ASSERT_TRUE(harness.waitFor([&] { return !adPicture().empty(); }));
    }
    EXPECT_NE(adPicture().find("ad_splash"), std::string::npos) << adPicture();
    ns::ScopedOverride<ui::Application> app(std::make_shared<ui::Application>());
    auto second = harness.launch();
    auto boot = second->rootViewController()->viewBooting();
    ASSERT_TRUE(boot && boot->superview());
    ASSERT_TRUE(boot->viewImgAdvertise()->image());
    const auto stored =
        ui::Image::imageWithContentsOfFile(ImageCacheManager::getLocalFilePathFromUrlStringWithType(adPicture(), 2));
    ASSERT_TRUE(stored);
    EXPECT_EQ(boot->viewImgAdvertise()->image()->size(), stored->size()); // the ad's, not a boot picture's
    ImageCacheManager::cancleDownloaders();
    VHMDebugManager::setServers({});
}

} // namespace
