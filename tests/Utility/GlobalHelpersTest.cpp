/*
 * Runs the static helpers of GlobalInterface, and the download-table queries behind some of them,
 * against a temporary database and substituted device, bundle and service settings, so that
 * expected texts can be written out in full. The plain fixture supplies the sandbox and settings;
 * a derived one adds a window whose root is a tab bar, because several helpers look up the screen
 * through it. The advertising-id tests use a separate fixture that talks to a demo service and
 * counts its answers. Most tests change one setting and call the helper again, which also shows
 * that the value is read at call time.
 */
#include "DownloadManager/NQDownloadCommand.h"
#include "Player/code/AppShell/NQTabBarController.h"
#include "Player/code/DownloadCenter/DownloadViewController.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/GlobalInterface.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ImageDownloader.h"
#include "platform/sqlite/Database.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using servicetest::CatalogueEnvironment;

constexpr std::int64_t kSlack = 256ll * 1024 * 1024; // the live volume may change a little between readings

// A download row with its planned and written sizes (nullopt: NULL) and status.
void addDownload(const std::string& vid, std::optional<std::int64_t> planned, std::optional<std::int64_t> written,
                 const std::string& status) {
    // Sizes are bound as decimal text, so 10 goes in as "10", and nullopt as a null value. That
    // lets a test tell a missing size from a written zero.
    auto text = [](std::optional<std::int64_t> v) { return v ? ns::Value(std::to_string(*v)) : ns::Value::null(); };
    // A failed ASSERT in a void helper returns from the helper alone; the calling test carries on
    // and shows the failure beside its own checks.
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
        "INSERT INTO NQDownloadHistory (v_id, file_size, download_size, download_status) VALUES (?, ?, ?, ?)", vid,
        text(planned), text(written), status));
}

// Members are built in the order they are declared and destroyed in reverse, so the sandbox folder
// exists before the environment is set up and outlives it.
class GlobalHelpersTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the database is closed while its folder still
    // exists.
    void TearDown() override { SqlDBHelper::close(); }

    ns::testing::TempSandbox sandbox; // first: the database and the caches live in it
    CatalogueEnvironment env;         // settings, bundle, device facts and service configuration of the test
};

TEST_F(GlobalHelpersTest, SmallReadings) {
    // Halving drops the fraction towards zero: 25 gives 12, and -3 gives -1 where rounding down
    // would give -2. An episode number is accepted from 1 up to and including 100000; zero,
    // negatives and 100001 are refused.
    struct {
        int value, half;
        bool episode;
    } cases[] = {{25, 12, true},        {1, 0, true},           {-3, -1, false}, {0, 0, false},
                 {100000, 50000, true}, {100001, 50000, false}, {2, 1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(GlobalInterface::formatFontSize(c.value), c.half) << c.value;
        EXPECT_EQ(GlobalInterface::isValidEpisode(c.value), c.episode) << c.value;
    }
    // The system check must also cope with text that is no version: an empty string and "x" count
    // as below six, while 6.1.3 passes like 6.0.
    struct {
        const char* version;
        bool six;
    } versions[] = {{"7.0", true}, {"6.0", true}, {"6.1.3", true}, {"5.1.1", false}, {"", false}, {"x", false}};
    for (const auto& v : versions) {
        env.deviceScope->setSystemVersion(v.version);
        EXPECT_EQ(GlobalInterface::sysVersionMaxAllowedByIOS6(), v.six) << v.version;
    }
}

TEST_F(GlobalHelpersTest, RequestAddress) {
    const std::string tail = "&pcode=pc-test&version=3.1.4";
    // A bare path gets the head of the normal or the test base, chosen by the flag. A full address
    // keeps its own host even with the flag set, and a path already ending in the tail does not
    // get it twice. A blank path or the text "(null)" gives an empty address instead of a bare
    // head.
    struct {
        std::string path;
        bool test;
        std::string expected;
    } cases[] = {
        {"/android/?mod=a&ctl=b", false, "http://dynamic0.test/android/?mod=a&ctl=b" + tail},
        {"/android/?mod=a&ctl=b", true, "http://testapi.test/android/?mod=a&ctl=b" + tail},
        {"http://other.test/x?a=1", true, "http://other.test/x?a=1" + tail},
        {"/x?a=1" + tail, false, "http://dynamic0.test/x?a=1" + tail},
        {" ", false, ""},
        {"(null)", true, ""},
    };
    for (const auto& c : cases) {
        const std::string once = GlobalInterface::formatRequestURLWithTestFlag(c.path, c.test);
        EXPECT_EQ(once, c.expected) << c.path;
        if (c.path.starts_with("http")) { // a full address keeps no head: its own result comes back unchanged
            EXPECT_EQ(GlobalInterface::formatRequestURLWithTestFlag(once, c.test), once);
        }
    }
    // The form without a flag takes it from the stored setting at each call, so writing the
    // setting moves the next address from the normal to the test host.
    EXPECT_EQ(GlobalInterface::formatRequestURL("/p"), "http://dynamic0.test/p" + tail);
    env.defaults->setBool(true, SettingManager::kApiTestStatusKey);
    EXPECT_EQ(GlobalInterface::formatRequestURL("/p"), "http://testapi.test/p" + tail);
}

TEST_F(GlobalHelpersTest, RequestAddressHeadIsTheBasesSchemeAndAuthority) {
    const auto config = ServiceConfiguration::shared();
    // The base belongs to the shared configuration, so it is put back at the end. The loop uses
    // EXPECT, which does not leave the test, so a mismatch still reaches that restore.
    const std::string saved = config->dynamicBase(0);
    // Port, user part and bracketed IPv6 host stay in the head, while path and query are dropped
    // and scheme and host become lower case. A base without scheme and host is put in front
    // unchanged: "/android/" with "/p?a=1" gives "/android//p?a=1&pcode=pc-test&version=3.1.4".
    const std::pair<const char*, const char*> bases[] = {
        {"https://api.example.com:8443/android/", "https://api.example.com:8443"},
        {"http://u:p@h.test/a/", "http://u:p@h.test"},
        {"http://[::1]:8080/a/b/", "http://[::1]:8080"},
        {"http://h.test", "http://h.test"},
        {"http://h.test?x=1", "http://h.test"},
        {"HTTP://H.Test/android/", "http://h.test"},
        {"not a url", "not a url"},
        {"/android/", "/android/"},
    };
    for (const auto& [base, head] : bases) {
        config->setDynamicBase(0, base);
        EXPECT_EQ(GlobalInterface::formatRequestURLWithTestFlag("/p?a=1", false),
                  std::string(head) + "/p?a=1&pcode=pc-test&version=3.1.4")
            << base;
    }
    config->setDynamicBase(0, saved);
}

TEST_F(GlobalHelpersTest, AdCommonParameters) {
    // The ad service takes the version as five digits without dots, here 5.2.2 as "52200". Setting
    // it in the test keeps the expected text independent of the environment's usual 3.1.4.
    env.bundleScope->setVersion("5.2.2");
    ns::Value params = GlobalInterface::formatAdCommonParams();
    EXPECT_EQ(params.count(), 4u);
    // The device entry is a boolean value, unlike the three text entries, so it is compared as a
    // Value and not through text().
    EXPECT_EQ(params.value("device"), ns::Value(true));
    EXPECT_EQ(params.text("pcode"), "pc-test");
    EXPECT_EQ(params.text("version"), "52200");
    EXPECT_FALSE(params.text("udid").empty());
    EXPECT_EQ(params.text("udid"), DeviceManager::getDeviceUUID());

    // The entry is worked out anew for each call: with idiom 0 the same helper now answers false.
    env.deviceScope->setIdiom(0);
    EXPECT_EQ(GlobalInterface::formatAdCommonParams().value("device"), ns::Value(false));
}

TEST_F(GlobalHelpersTest, FreeSpaceLeavesRoomForUnfinishedDownloads) {
    const std::int64_t free = DeviceManager::freeSpace();
    ASSERT_GT(free, 0);
    // With no download rows nothing is reserved, so the helper's answer is the device's free
    // space. The two readings happen at different moments, hence the tolerance.
    EXPECT_NEAR(GlobalInterface::QiroGetIOSDeviceMemoryFreeSpace(), free, kSlack);

    // Planned sizes far beyond the disk make the answer negative: nothing more may be downloaded.
    const std::int64_t planned = 4'000'000'000'000'000, written = 1'000'000'000'000'000;
    // The planned sizes add up to (planned - 10) + 10 + 0 = planned and the written ones to
    // written + 0 + 0. What is still to be written, 3,000,000,000,000,000 bytes, is taken off the
    // free space. The sums also lie far beyond 32 bits, so a narrower type would show here.
    addDownload("1", planned - 10, written, "1");
    addDownload("2", 10, std::nullopt, "2"); // a NULL size counts 0
    addDownload("3", std::nullopt, 0, "4");
    EXPECT_EQ(NQDownloadCommand::qiRoDownloadFileSizeTotalSpace(), planned);
    EXPECT_EQ(NQDownloadCommand::qiRoDownloadedTotalSpace(), written);
    const std::int64_t expected = DeviceManager::freeSpace() + written - planned;
    EXPECT_NEAR(GlobalInterface::QiroGetIOSDeviceMemoryFreeSpace(), expected, kSlack);
    EXPECT_LT(GlobalInterface::QiroGetIOSDeviceMemoryFreeSpace(), 0);
    // Even a file of size 0 is refused once the remaining space is negative.
    EXPECT_FALSE(GlobalInterface::canDownloadFileWithSize(0));
    // The size is compared with the remaining space as a plain signed number, so a still lower
    // negative size passes. Staying kSlack away on either side keeps both answers steady when the
    // volume changes during the test.
    EXPECT_TRUE(GlobalInterface::canDownloadFileWithSize(expected - kSlack));
    EXPECT_FALSE(GlobalInterface::canDownloadFileWithSize(expected + kSlack));

    // Without a download table only the device's free space counts.
    SqlDBHelper::dropTable(NQDownloadCommand::kTableName);
    // A missing table gives a sum of 0 and an empty list instead of a failure, so the space
    // formula falls back to free + 0 - 0.
    EXPECT_EQ(NQDownloadCommand::qiRoDownloadFileSizeTotalSpace(), 0);
    EXPECT_TRUE(NQDownloadCommand::searchForAttribute("v_id").empty());
    EXPECT_NEAR(GlobalInterface::QiroGetIOSDeviceMemoryFreeSpace(), DeviceManager::freeSpace(), kSlack);
}

TEST_F(GlobalHelpersTest, DownloadTableQueriesTakeOnlyPlainColumnNames) {
    addDownload("a", 1, 1, "4");
    // This id holds SQL text. Since it is bound as a value it is stored as it stands, and both
    // rows are found afterwards.
    addDownload("b'; DROP TABLE NQDownloadHistory; --", 1, 1, "1");
    EXPECT_EQ(NQDownloadCommand::searchForAttribute("v_id").size(), 2u);
    EXPECT_EQ(NQDownloadCommand::searchAllForAttributeColumnColumnValue("v_id", "download_status", "4"),
              std::vector<std::string>{"a"});
    // SQL can bind values but not column names, so the name itself has to be checked. The quoted
    // form of a real column, a name with a statement behind it, an unknown name and an empty one
    // all give an empty list.
    for (const char* odd : {"\"v_id\"", "v_id FROM NQDownloadHistory; --", "nope", ""}) {
        EXPECT_TRUE(NQDownloadCommand::searchForAttribute(odd).empty()) << odd;
    }
    EXPECT_TRUE(SqlDBHelper::isTableExist(NQDownloadCommand::kTableName));
}

// Adds the window and the screens to the base fixture, whose sandbox is therefore ready before any
// controller is built. The tab holds a navigator with the download page as its first page, the
// arrangement in which that page gets notifications.
class GlobalHelpersAppTest : public GlobalHelpersTest {
protected:
    void SetUp() override {
        tabBar->setDownloadBtn(std::make_shared<NQUIButton>(ui::Rect{0, 0, 60, 49}));
        tabBar->setViewControllers({navigator});
        // The helpers reach the tab bar through the window's root controller, so without this line
        // the badge and the notifications would have nothing to act on.
        harness.window->setRootViewController(tabBar);
    }

    PopUpHarness harness;
    std::shared_ptr<NQTabBarController> tabBar = std::make_shared<NQTabBarController>();
    // Has to be declared before the navigator, whose initializer takes this page as its first one.
    std::shared_ptr<DownloadViewController> downloads = ns::make<DownloadViewController>();
    std::shared_ptr<ui::NavigationController> navigator = std::make_shared<ui::NavigationController>(downloads);
};

TEST_F(GlobalHelpersAppTest, DownloadBadgeCountsUnfinishedDownloads) {
    GlobalInterface::updateDownloadBadgeValue();
    EXPECT_EQ(tabBar->downloadBtn()->badgeValue(), "0");
    // With nothing unfinished the badge text is "0" but no label is on show. The label may not
    // have been made yet or may have been taken off the button, and both cases pass.
    EXPECT_EQ(tabBar->downloadBtn()->lblBadge() ? tabBar->downloadBtn()->lblBadge()->superview() : nullptr, nullptr);

    // Rows of status "4" are finished and must not count. If they did, the first step below would
    // show "6" instead of "1".
    for (int i = 0; i < 5; ++i) {
        addDownload("done" + std::to_string(i), 1, 1, "4");
    }
    // The steps build on one another, as added runs on from step to step: one row, then nineteen
    // more, then one, then nineteen. Up to 20 the number is shown as it is; from 21 on the text
    // stays "20+".
    struct {
        int unfinished;
        const char* badge;
    } steps[] = {{1, "1"}, {20, "20"}, {21, "20+"}, {40, "20+"}};
    int added = 0;
    for (const auto& step : steps) {
        SqlDBHelper::setUp()->beginTransaction(); // one disk sync for the batch
        for (; added < step.unfinished; ++added) {
            // Even rows get status "16" and odd ones "1", so both must count as unfinished for the
            // totals to come out right.
            addDownload("v" + std::to_string(added), 10, 1, added % 2 ? "1" : "16");
        }
        SqlDBHelper::setUp()->commit();
        GlobalInterface::updateDownloadBadgeValue();
        EXPECT_EQ(tabBar->downloadBtn()->badgeValue(), step.badge) << step.unfinished;
    }

    // No button or no root tab bar: nothing to update, nothing fails.
    tabBar->setDownloadBtn(nullptr);
    GlobalInterface::updateDownloadBadgeValue();
    harness.window->setRootViewController(std::make_shared<ui::ViewController>());
    GlobalInterface::updateDownloadBadgeValue();
}

TEST_F(GlobalHelpersAppTest, DownloadPageIsToldOnlyWhileItIsTheShownTab) {
    std::vector<ns::Value> posted;
    // Stores the object of each post in order. The checks follow directly after the helper call,
    // so the notification has to be delivered before that call returns.
    auto subscription = ns::NotificationCenter::shared()->addObserver(
        kDownloadSingleFinishNotification, nullptr, [&](const ns::Notification& n) { posted.push_back(n.object); });
    GlobalInterface::notifyDownloadViewController(ns::Value("v1"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], ns::Value("v1"));

    navigator->pushViewController(std::make_shared<ui::ViewController>(), false); // still the tab's first page
    GlobalInterface::notifyDownloadViewController(ns::Value("v2"));
    EXPECT_EQ(posted.size(), 2u);

    // Three arrangements that must stay silent: a navigator with another first page, a navigator
    // with no page, and the download page placed in the tab without a navigator. The single count
    // at the end covers all three, since v3, v4 or v5 would each raise it above 2.
    tabBar->setViewControllers({std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>())});
    GlobalInterface::notifyDownloadViewController(ns::Value("v3"));
    tabBar->setViewControllers({std::make_shared<ui::NavigationController>()});
    GlobalInterface::notifyDownloadViewController(ns::Value("v4"));
    tabBar->setViewControllers({downloads}); // the page itself, not a navigator
    GlobalInterface::notifyDownloadViewController(ns::Value("v5"));
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(GlobalHelpersAppTest, ModalPresentationFromTheRootController) {
    // The two versions lie on either side of system six, and presenting and dismissing must come
    // out the same on both.
    for (const char* version : {"7.0", "5.1"}) {
        env.deviceScope->setSystemVersion(version);
        auto page = std::make_shared<ui::ViewController>();
        // A missing presenter or a missing page makes the call do nothing; the tab bar must still
        // present nothing afterwards.
        GlobalInterface::QiroPresentModalViewControllerPopViewControlAnimated(nullptr, page, false);
        GlobalInterface::QiroPresentModalViewControllerPopViewControlAnimated(page, nullptr, false);
        EXPECT_EQ(tabBar->presentedViewController(), nullptr) << version;

        GlobalInterface::QiroPresentModalViewControllerPopViewControlAnimated(tabBar, page, false);
        EXPECT_EQ(tabBar->presentedViewController(), page) << version;
        GlobalInterface::QiroDismissPresentViewControllerAnimatedAnimated(nullptr, false);
        EXPECT_EQ(tabBar->presentedViewController(), page) << version;
        // Dismissing takes the presented page, not the controller that presented it. The call with
        // null before this one must leave the page up.
        GlobalInterface::QiroDismissPresentViewControllerAnimatedAnimated(page, false);
        EXPECT_EQ(tabBar->presentedViewController(), nullptr) << version;
    }
    EXPECT_EQ(GlobalInterface::getAppDelegate(), harness.delegate);
}

TEST_F(GlobalHelpersAppTest, CachedPicturePaths) {
    // The folder is declared before the override, so it is removed after the override has ended.
    // Inside this scope the helpers see a downloader whose cache lies in that folder.
    ns::testing::TempFolder folder;
    ns::ScopedOverride<net::ImageDownloader> downloader(std::make_shared<net::ImageDownloader>(folder.path()));
    const std::string url = "http://img.qiro.test/a/88017/400_300.jpg";
    // The path follows from the address alone and is given before any picture is stored; whether a
    // file exists there is a separate question.
    const std::string path = GlobalInterface::cachedImagePath(url);
    EXPECT_EQ(path, folder.path() + "/" + net::ImageDownloader::cacheFileName(url));
    EXPECT_FALSE(GlobalInterface::isImageCached(url));
    // The file is written past the downloader and holds plain text, so the answer "cached" rests
    // on the file being there and not on its content being a picture.
    ASSERT_TRUE(ns::FileManager::shared()->writeAtomically(path, std::string_view("picture")));
    EXPECT_TRUE(GlobalInterface::isImageCached(url));
    EXPECT_TRUE(downloader->isImageCached(url));

    for (const char* blank : {"", " ", "(null)"}) {
        EXPECT_EQ(GlobalInterface::cachedImagePath(blank), "") << blank;
        EXPECT_FALSE(GlobalInterface::isImageCached(blank)) << blank;
    }
}

TEST_F(GlobalHelpersAppTest, OneColourImages) {
    // Pixels are read as alpha, red, green, blue from the high byte down: 230, 0, 18 are E6, 00,
    // 12 in hexadecimal, which with full alpha gives 0xFFE60012. Pixel (2, 1) is the last of the 3
    // by 2 image, so the fill must reach the far corner.
    const auto red = ui::Color::rgb255(230, 0, 18);
    auto image = GlobalInterface::getImageByRectAndColorColor({3, 2}, red);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->pixelAt(2, 1), 0xFFE60012u);
    // No colour, a zero width or a negative size gives no image at all, so callers have to check
    // the result before using it.
    EXPECT_FALSE(GlobalInterface::getImageByRectAndColorColor({3, 2}, std::nullopt));
    EXPECT_FALSE(GlobalInterface::getImageByRectAndColorColor({0, 2}, red));
    EXPECT_FALSE(GlobalInterface::getImageByRectAndColorColor({-4, -4}, red));

    // Colour parts run from 0 to 1 here, so a blue of 1 becomes FF in the lowest byte.
    auto dot = GlobalInterface::imageWithColor(ui::Color::colorWithRedGreenBlueAlpha(0, 0, 1, 1));
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->size(), (ui::Size{1, 1}));
    EXPECT_EQ(dot->pixelAt(0, 0), 0xFF0000FFu);
}

TEST_F(GlobalHelpersTest, WebPlayPageAddress) {
    EXPECT_EQ(GlobalInterface::QiroGetJumpOutPlayUrlByMovieTypeMovieAlbumIdVideoID("1", "88017", "2031457"),
              "http://" + VideoModel::webSiteHost() + "/ptv/vplay/2031457.html");
    // The address is built from the video id alone: another type and an empty album id give the
    // same page. A blank video id gives an empty address.
    EXPECT_EQ(GlobalInterface::QiroGetJumpOutPlayUrlByMovieTypeMovieAlbumIdVideoID("3", "", "2031457"),
              GlobalInterface::QiroGetJumpOutPlayUrlByMovieTypeMovieAlbumIdVideoID("1", "88017", "2031457"));
    EXPECT_EQ(GlobalInterface::QiroGetJumpOutPlayUrlByMovieTypeMovieAlbumIdVideoID("1", "88017", " "), "");
}

// Reports go out asynchronously, so the tests wait on a counter raised by the data engine's answer
// observer and then look at what the demo service logged.
class AdvertisingIdReportTest : public servicetest::DemoServiceTest {
protected:
    void SetUp() override {
        // The base has to run first, because the lines after it already use the environment.
        DemoServiceTest::SetUp();
        env->config->setSalt("idfaReport", "TestSaltOnly14");
        NQDataModelEngine::setAnswerObserverForTesting([this] { ++answered; });
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it is removed before the fixture goes
        // away. The identifier source is cleared too, so that a later test does not inherit it.
        NQDataModelEngine::setAnswerObserverForTesting({});
        GlobalInterface::setAdvertisingIdentifierSource({});
        DemoServiceTest::TearDown();
    }

    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    int answered = 0;
};

TEST_F(AdvertisingIdReportTest, SendsTheSignedIdentifierAndForgetsTheAnswer) {
    const std::string id = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    GlobalInterface::setAdvertisingIdentifierSource([id] { return id; });
    GlobalInterface::reportASIdentifier();
    ASSERT_TRUE(waitFor([&] { return answered == 1; }));
    const auto log = service.requestLog();
    ASSERT_EQ(log.size(), 1u);
    // A missing parameter reads as "<absent>", so a failed check names the cause instead of
    // dereferencing the end of the map.
    auto param = [&](const char* name) {
        auto it = log[0].params.find(name);
        return it == log[0].params.end() ? std::string("<absent>") : it->second;
    };
    EXPECT_EQ(param("ctl"), "iosidfa");
    EXPECT_EQ(param("idfa"), id);
    // The key is the MD5 of identifier, product code, version and salt, joined by commas in this
    // order; a change of order or separator changes the key.
    EXPECT_EQ(param("key"), md5(id + ",pc-test,3.1.4,TestSaltOnly14"));
}

TEST_F(AdvertisingIdReportTest, NothingBelowSystemSix) {
    env->deviceScope->setSystemVersion("5.1.1");
    // This call must send nothing. The proof comes later: after the second call there is one
    // answer and one logged request.
    GlobalInterface::reportASIdentifier();
    env->deviceScope->setSystemVersion("7.0");
    GlobalInterface::setAdvertisingIdentifierSource({}); // the desktop has none: the empty identifier is sent
    GlobalInterface::reportASIdentifier();
    ASSERT_TRUE(waitFor([&] { return answered == 1; }));
    const auto log = service.requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].params.count("idfa"), 0u); // the catalogue drops the pair of a blank value
    auto key = log[0].params.find("key");
    ASSERT_NE(key, log[0].params.end());
    // The signature still covers the empty identifier, which is why the signed text begins with a
    // comma although the request has no idfa pair.
    EXPECT_EQ(key->second, md5(",pc-test,3.1.4,TestSaltOnly14"));
}

} // namespace
