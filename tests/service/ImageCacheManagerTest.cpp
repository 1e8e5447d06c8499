/*
 * Runs the picture cache end to end against a local HTTP service and a temporary sandbox: a URL is
 * asked for, its picture is fetched or read from the folder of its type, shown in a view and
 * announced by a notification named after the URL. Those notifications are collected by URL, and
 * the tests wait on them, or on the cache file, to learn that a transfer has ended.
 * ImageCacheManager is used through static calls, so its downloads have to be cancelled between
 * tests. Wall time is set by hand because the clean-up depends on the age of files.
 */
#include "service/ImageCacheManager.h"

#include "demo/src/DemoService.h"
#include "demo/src/PosterRoutes.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "service/ImageDownloader.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

constexpr double kIoCap = 20.0; // real-time cap of loopback waits; nothing sleeps
constexpr double kDay = 86400;

double realNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Creates missing parent folders, so one call can build a nested tree. An existing file is
// overwritten.
void writeFile(const std::string& path, const std::string& text = "x") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so comparing it with a picture's bytes
// fails without throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One announced outcome. imgType is the type as decimal text, result is "1" for a stored picture
// and "0" for a failure, and onMain is taken while the notification is being delivered.
struct Note {
    std::string imgType;
    std::string result;
    bool onMain = false;
};

class ImageCacheManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        demo::PosterRoutes::install(service);
        // One observer sorts everything by notification name, so tests can make up URLs later
        // without subscribing again. It is in place before the first request.
        listening = center->addObserver("", nullptr, [this](const ns::Notification& n) {
            notes[n.name].push_back(
                {n.userInfo.text("imgType"), n.userInfo.text("result"), ns::RunLoop::isMainThread()});
        });
        initAndWait();
    }
    // Downloads are cancelled while the service is still running, so none stays listed once it
    // stops or carries over into the next test.
    void TearDown() override {
        ImageCacheManager::cancleDownloaders();
        service.stop();
    }

    // Performs the start-up clean-up and turns the run loop until its callback has come. A failed
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    void initAndWait() {
        bool cleaned = false;
        ImageCacheManager::initCacheDirectory([&cleaned] { cleaned = true; });
        ASSERT_TRUE(waitFor([&] { return cleaned; }));
    }
    // Keeps the main run loop turning while it waits, so main-thread callbacks are delivered
    // meanwhile. The result is false when the cap runs out, hence the assertions around the calls.
    bool waitFor(const std::function<bool()>& pred) { return ns::RunLoop::main().runUntil(pred, kIoCap); }
    // The lookup creates an empty list for a URL not yet heard of, so only the list's size tells
    // whether a note came, not its presence in the map.
    bool waitForNote(const std::string& url) {
        return waitFor([&] { return !notes[url].empty(); });
    }
    // Only puts the path together; the file need not exist.
    std::string cacheFile(const std::string& url, int type) {
        return ImageCacheManager::getCacheDirectoryByType(type) + "/" + ImageCacheManager::cacheFileNameForUrl(url);
    }
    // Counts files and folders directly inside the folder, so 0 also rules out a leftover partial
    // file. A missing folder makes directory_iterator throw.
    static std::size_t entryCount(const std::string& folder) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    ns::ManualClockScope clock{realNow()}; // the clean-up compares real file dates with this clock
    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    // Declared before listening, so the subscription is released before the centre's override
    // ends.
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    ns::Subscription listening;
    std::map<std::string, std::vector<Note>> notes;
    demo::DemoService service;
};

TEST_F(ImageCacheManagerTest, PicturesLoadIntoTheFolderOfTheirType) {
    const std::string caches = sandbox.sandbox().caches();
    // Types 1 to 3 have folders of their own; the other values tried, 0, 7 and -1, fall back to
    // the caches folder itself.
    const struct {
        int type;
        std::string folder;
    } cases[] = {{1, caches + "/cacheNormalPic"},
                 {2, caches + "/cacheAdvertisePic"},
                 {3, caches + "/cacheLocalPic"},
                 {0, caches},
                 {7, caches},
                 {-1, caches}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each type gets its own name, such as p9 for -1 and p17 for 7, so each URL starts with no
        // cached file and no notes.
        const std::string name = "p" + std::to_string(c.type + 10);
        const std::string url = service.url("/posters/" + name + ".png?title=海报");
        auto view = std::make_shared<ui::ImageView>(ui::Rect{100, 50, 200, 280});
        ImageCacheManager::setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(view, url, true, true, c.type);
        auto spinner = view->viewWithTag(ImageDownloader::kIndicatorTag);
        ASSERT_TRUE(spinner);
        // The expected centre is in the view's own coordinates: half of 200 by 280 is (100, 140),
        // and the view's origin (100, 50) plays no part.
        EXPECT_EQ(spinner->center().x, 100);
        EXPECT_EQ(spinner->center().y, 140);
        // Checked before the run loop turns, so the download must be listed as soon as the call
        // returns.
        EXPECT_EQ(ImageCacheManager::downloaderCount(), 1u);

        ASSERT_TRUE(waitForNote(url));
        ASSERT_EQ(notes[url].size(), 1u);
        EXPECT_EQ(notes[url][0].imgType, std::to_string(c.type));
        EXPECT_EQ(notes[url][0].result, "1");
        EXPECT_TRUE(notes[url][0].onMain);
        const std::string file = c.folder + "/" + ImageCacheManager::cacheFileNameForUrl(url);
        EXPECT_EQ(ImageCacheManager::getLocalFilePathFromUrlStringWithType(url, c.type), file);
        // Compares raw bytes, so the stored file must be the response body and not a picture
        // encoded again.
        EXPECT_TRUE(readFile(file) == demo::PosterRoutes::posterPNG(name, "海报", 200, 280)) << "the body as received";
        ASSERT_TRUE(view->image());
        EXPECT_EQ(view->image()->size().width, 200);
        EXPECT_FALSE(view->viewWithTag(ImageDownloader::kIndicatorTag));
        EXPECT_EQ(ImageCacheManager::downloaderCount(), 0u);

        // A hit is shown and announced before the call returns, without a request.
        const std::size_t requests = service.requestCount();
        auto again = std::make_shared<ui::ImageView>();
        ImageCacheManager::setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(again, url, false, true,
                                                                                        c.type);
        EXPECT_EQ(notes[url].size(), 2u);
        EXPECT_TRUE(again->image());
        EXPECT_EQ(service.requestCount(), requests);
    }
}

TEST_F(ImageCacheManagerTest, AnswersThatAreNoPictureAreNeverStoredAndReportFailure) {
    // The route itself serves a picture; the fault ends the body early, so this case tests an
    // incomplete transfer and not a bad format.
    service.setFault("/posters/cut.png", demo::Fault{.truncateBody = true});
    const struct {
        const char* what;
        std::string path;
    } cases[] = {{"404", "/status/404"},
                 {"truncated transfer", "/posters/cut.png"},
                 {"broken picture", "/posters/broken/b.png"},
                 {"HTML page", "/posters/page/h.png"},
                 {"empty body", "/posters/empty/e.png"},
                 {"refused connection", "/posters/x.png"}};
    const std::string folder = ImageCacheManager::getCacheDirectoryByType(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string url = service.url(c.path);
        // This case leaves the service and uses a local port that is expected to refuse the
        // connection. The path in the table only marks the case.
        if (c.path == "/posters/x.png") {
            url = "http://127.0.0.1:1/posters/x.png";
        }
        auto placeholder = ui::Image::imageWithColor(ui::Color(1, 0, 0, 1), {3, 3});
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 200, 280});
        view->setImage(placeholder);
        ImageCacheManager::setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(view, url, true, true, 1);
        // The checks that follow do not wait again, so the spinner, the download list and the
        // folder must be settled by the time the failure is announced.
        ASSERT_TRUE(waitForNote(url));
        EXPECT_EQ(notes[url][0].result, "0");
        EXPECT_EQ(notes[url][0].imgType, "1");
        EXPECT_FALSE(ImageCacheManager::isExistFileFromUrlString(url));
        EXPECT_EQ(entryCount(folder), 0u);
        // Compares pointers: the view must still hold the very same placeholder, not one that
        // looks alike.
        EXPECT_EQ(view->image(), placeholder);
        EXPECT_FALSE(view->viewWithTag(ImageDownloader::kIndicatorTag)) << "the spinner goes on failure too";
        EXPECT_EQ(ImageCacheManager::downloaderCount(), 0u) << "the view is released";
    }
}

TEST_F(ImageCacheManagerTest, StartUpCleanUpRemovesOnlyWhatItsRulesName) {
    const std::string caches = sandbox.sandbox().caches();
    const std::string normal = ImageCacheManager::getCacheDirectoryByType(1);
    writeFile(normal + "/old");
    // A folder inside the type one folder counts as an entry of its own and goes together with its
    // contents.
    writeFile(normal + "/oldFolder/inner");
    writeFile(ImageCacheManager::getCacheDirectoryByType(2) + "/boot");
    writeFile(ImageCacheManager::getCacheDirectoryByType(3) + "/local");
    writeFile(caches + "/typeSevenPicture");
    writeFile(caches + "/CCWSSAdvertise/ad");
    writeFile(caches + "/cacheChannelType/channel");
    writeFile(caches + "/cacheUrlData/answer");
    writeFile(sandbox.sandbox().documents() + "/movie.mp4");
    writeFile(sandbox.sandbox().library() + "/loose");
    // Birth times cannot be set, so the clock is set from the dates the files report.
    const double created = *ns::FileManager::shared()->creationDate(normal + "/old");
    // Eleven days is past the ten-day limit of type one. The other files were written in the same
    // run, so they are about as old, and what survives does so by its place and not by being
    // newer.
    clock.clock().setWallTime(created + 11 * kDay);

    // The clean-up in SetUp ran before these files existed, so this second run is the one under
    // test.
    initAndWait();

    EXPECT_FALSE(fs::exists(normal + "/old"));
    EXPECT_FALSE(fs::exists(normal + "/oldFolder"));
    // Only the contents are removed; the folder has to remain for later pictures.
    EXPECT_TRUE(fs::is_directory(normal));
    EXPECT_TRUE(fs::exists(ImageCacheManager::getCacheDirectoryByType(2) + "/boot"));
    EXPECT_TRUE(fs::exists(ImageCacheManager::getCacheDirectoryByType(3) + "/local"));
    // Loose files in the caches folder are what types without their own folder leave behind, and
    // these go as well.
    EXPECT_FALSE(fs::exists(caches + "/typeSevenPicture"));
    EXPECT_FALSE(fs::exists(caches + "/CCWSSAdvertise"));
    EXPECT_FALSE(fs::exists(caches + "/cacheChannelType"));
    EXPECT_TRUE(fs::exists(caches + "/cacheUrlData/answer"));
    EXPECT_TRUE(fs::exists(sandbox.sandbox().documents() + "/movie.mp4"));
    EXPECT_TRUE(fs::exists(sandbox.sandbox().library() + "/loose"));
}

TEST_F(ImageCacheManagerTest, TypeOneKeepsEntriesWithinTenDaysEitherSide) {
    const std::string normal = ImageCacheManager::getCacheDirectoryByType(1);
    const struct {
        // Seconds from the file's creation to the clock. A negative value makes the file appear to
        // come from the future: -9 days is kept and -11 days is removed, so the distance counts
        // and not its direction.
        double offset;
        bool removed;
    } cases[] = {{9 * kDay, false}, {-9 * kDay, false}, {11 * kDay, true}, {-11 * kDay, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset / kDay);
        writeFile(normal + "/picture");
        // Read again in each round, because a picture removed in the round before has been created
        // anew with a later date.
        const double created = *ns::FileManager::shared()->creationDate(normal + "/picture");
        clock.clock().setWallTime(created + c.offset);
        // The result is checked straight after the call, so this clean-up has to finish before it
        // returns.
        ImageCacheManager::clearCache(1);
        EXPECT_EQ(!fs::exists(normal + "/picture"), c.removed);
    }
}

TEST_F(ImageCacheManagerTest, OfflineNothingIsFetchedButCachedPicturesStillShow) {
    reachability->setFlags(net::FakeReachability::kNone);
    const std::string url = service.url("/posters/offline.png");
    auto view = std::make_shared<ui::ImageView>();
    ImageCacheManager::setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(view, url, true, true, 1);
    // The variant without a view must respect the missing connection too.
    ImageCacheManager::addCacheImageViaWifiWithUrlAndType(url, 2);
    EXPECT_EQ(ImageCacheManager::downloaderCount(), 0u);
    EXPECT_FALSE(view->image());
    EXPECT_FALSE(view->viewWithTag(ImageDownloader::kIndicatorTag));
    // Gives any postponed work its chance to run, so that the missing notes and requests below
    // mean something.
    clock.runUntilIdle();
    EXPECT_TRUE(notes[url].empty());
    EXPECT_EQ(service.requestCount(), 0u);

    // Puts the bytes into the cache directly. The connection is still down, so the same request
    // now succeeds from the file alone, and its note arrives within the call.
    ASSERT_TRUE(ImageCacheManager::setImageDataForUrlStringWithType(
        demo::PosterRoutes::posterPNG("offline", "离线", 20, 30), url, 1));
    ImageCacheManager::setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(view, url, false, true, 1);
    ASSERT_EQ(notes[url].size(), 1u);
    EXPECT_EQ(notes[url][0].result, "1");
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size().height, 30);
}

TEST_F(ImageCacheManagerTest, DefaultImageVariantFetchesOnlyHttpAddresses) {
    const std::string https = "https://127.0.0.1:1/poster.png";
    // An empty address, blanks, an https address and plain text: each leaves the default picture
    // in place and starts no download.
    for (const std::string& url : {std::string(), std::string("   "), https, std::string("not a url")}) {
        auto view = std::make_shared<ui::ImageView>();
        ImageCacheManager::setImageViewWithUrlStringWithDefaultString(view, url, "usercenter_default_photo");
        ASSERT_TRUE(view->image());
        EXPECT_EQ(view->image()->name(), "usercenter_default_photo");
        EXPECT_EQ(ImageCacheManager::downloaderCount(), 0u) << url;
    }
    const std::string url = service.url("/posters/d.png");
    auto view = std::make_shared<ui::ImageView>();
    ImageCacheManager::setImageViewWithUrlStringWithDefaultString(view, url, "usercenter_default_photo");
    EXPECT_EQ(ImageCacheManager::downloaderCount(), 1u);
    // Waits for the cache file itself instead of a note.
    ASSERT_TRUE(waitFor([&] { return ImageCacheManager::isExistFileFromUrlString(url); }));
}

TEST_F(ImageCacheManagerTest, FileNamesComeFromTheUrlAndStayInTheirFolder) {
    using M = ImageCacheManager;
    // The characters : / . ? and = each turn into one underscore, so "://" gives three.
    EXPECT_EQ(M::cacheFileNameForUrl("http://a.b/c?d=1"), "http___a_b_c_d_1");
    // The replacement cannot be undone: URLs that differ only in such characters share one name
    // and so one cache file.
    EXPECT_EQ(M::cacheFileNameForUrl("http://a.b/c/d"), M::cacheFileNameForUrl("http://a.b/c.d"));
    EXPECT_EQ(M::cacheFileNameForUrl("http://a.b/海报.png"), "http___a_b_海报_png");
    // The six characters of "../../" become six underscores. With no dot or slash left, the name
    // cannot lead out of its folder.
    EXPECT_EQ(M::cacheFileNameForUrl("../../etc/passwd"), "______etc_passwd");
    // Names are kept while an atomic write's temporary name (12 bytes more) still fits in 255 bytes.
    EXPECT_EQ(M::cacheFileNameForUrl(std::string(243, 'k')), std::string(243, 'k'));
    // 243 + 12 = 255 still fits, so a name of 244 bytes is the first to be shortened, and it comes
    // out at 243.
    EXPECT_EQ(M::cacheFileNameForUrl(std::string(244, 'k')).size(), 243u);
    const std::string longUrl = "http://a.b/?" + std::string(300, 'k');
    const std::string longName = M::cacheFileNameForUrl(longUrl);
    EXPECT_LE(longName.size(), 255u);
    // Both URLs begin with the same 312 characters, so a plain cut would give them one name. The
    // shortened name must depend on the whole URL.
    EXPECT_NE(longName, M::cacheFileNameForUrl(longUrl + "k"));

    ASSERT_TRUE(M::setImageDataForUrlStringWithType("bytes", longUrl, 1));
    EXPECT_TRUE(M::isExistFileFromUrlString(longUrl));
    EXPECT_EQ(M::getImagePathFromUrlStringWithType(longUrl, 1), cacheFile(longUrl, 1));
    // The folder holds only this entry, so it is also the latest; once it is deleted there is no
    // latest path.
    EXPECT_EQ(M::getLatestImagePath(1), cacheFile(longUrl, 1));
    M::deleteCacheImageWithUrlAndType(longUrl, 1);
    EXPECT_FALSE(M::isExistFileFromUrlString(longUrl));
    // The two lookups report a missing file differently: this one with no value, the next one with
    // an empty string.
    EXPECT_EQ(M::getImagePathFromUrlStringWithType(longUrl, 1), std::nullopt);
    EXPECT_EQ(M::getLocalFilePathFromUrlStringWithType(longUrl, 1), "");
    EXPECT_EQ(M::getLatestImagePath(1), std::nullopt);
    EXPECT_FALSE(M::setImageDataForUrlStringWithType("bytes", " ", 1));

    // A URL spelling a folder's name never reaches that folder.
    writeFile(M::getCacheDirectoryByType(1) + "/kept");
    // Type 0 stores directly in the caches folder, where cacheNormalPic is the folder of type 1.
    // The name has no character to replace, so it would point at that folder; looking up, deleting
    // and storing must each turn it down.
    EXPECT_FALSE(M::isExistFileFromUrlStringWithType("cacheNormalPic", 0));
    M::deleteCacheImageWithUrlAndType("cacheNormalPic", 0);
    EXPECT_FALSE(M::setImageDataForUrlStringWithType("bytes", "cacheNormalPic", 0));
    EXPECT_TRUE(fs::exists(M::getCacheDirectoryByType(1) + "/kept"));
}

TEST_F(ImageCacheManagerTest, CancelledDownloadsLeaveTheListAndAnnounceNothing) {
    const std::string url = service.url("/posters/slow.png");
    auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 200, 280});
    ImageCacheManager::setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(view, url, true, true, 1);
    ImageCacheManager::cancleDownloaders();
    EXPECT_EQ(ImageCacheManager::downloaderCount(), 0u);
    // Cancelling does not touch the view, so what the download put there remains.
    EXPECT_TRUE(view->viewWithTag(ImageDownloader::kIndicatorTag)) << "the spinner stays";

    // Asked again, the picture arrives once: the cancelled transfer delivers nothing.
    ImageCacheManager::addCacheImageWithUrlAndFlagNotifyAndType(url, true, 1);
    ASSERT_TRUE(waitForNote(url));
    // Leaves time for a second note to show up before the count is checked.
    clock.runUntilIdle();
    EXPECT_EQ(notes[url].size(), 1u);
    EXPECT_FALSE(view->image());
}

// A view (a reused cell) asked for another picture while an earlier one was still on its way keeps the picture
// it asks for now: one already in the cache, one downloaded after the earlier one, or the placeholder of a title
// without a picture. The late picture still reaches its cache file and its listeners.
TEST_F(ImageCacheManagerTest, APictureArrivingLateNeverReplacesTheOneTheViewAsksForNow) {
    const std::string cached = service.url("/posters/cached.png?w=30&h=40");
    ASSERT_TRUE(ImageCacheManager::setImageDataForUrlStringWithType(demo::PosterRoutes::posterPNG("cached", "", 30, 40),
                                                                    cached, 1));
    const std::string later = service.url("/posters/later.png?w=50&h=60");
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<ui::ImageView>&)> askAgain;
        double height; // of the picture the view ends with
    };
    const Case cases[] = {
        {"a cached picture",
         [&](const auto& view) { ImageCacheManager::setImageViewWithUrlStringWithIndicator(view, cached, true); }, 40},
        {"a picture downloaded meanwhile",
         [&](const auto& view) {
             ImageCacheManager::setImageViewWithUrlStringWithIndicator(view, later, true);
             // The slow answer is still held back at this point, so the first picture to appear
             // should be the later one. A failed assertion here leaves only the lambda.
             ASSERT_TRUE(waitFor([&] { return view->image() != nullptr; }));
         },
         60},
        {"no picture",
         [](const auto& view) {
             ImageCacheManager::setImageViewWithUrlStringWithDefaultString(view, "", "default_load.png");
         },
         -1},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first request's answer waits until the second one has been served.
        const std::string slow = service.url("/posters/slow" + std::to_string(++round) + ".png?w=10&h=10");
        service.setFault("/posters/slow" + std::to_string(round) + ".png", demo::Fault{.delay = 0.3});
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 200, 280});
        ImageCacheManager::setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(view, slow, true, true, 1);
        c.askAgain(view);
        // Once this note is in, the late picture has been dealt with, so the view can be judged.
        ASSERT_TRUE(waitForNote(slow));
        EXPECT_EQ(notes[slow].back().result, "1");
        EXPECT_TRUE(ImageCacheManager::isExistFileFromUrlString(slow));
        ASSERT_TRUE(view->image());
        // The late picture is 10 high, so 40 or 60 proves it was not shown. The case with -1 ends
        // with a placeholder, which is known by its name without the extension.
        if (c.height > 0) {
            EXPECT_EQ(view->image()->size().height, c.height);
        } else {
            EXPECT_EQ(view->image()->name(), "default_load");
        }
        EXPECT_FALSE(view->viewWithTag(ImageDownloader::kIndicatorTag)) << "no spinner is left behind";
    }
}

} // namespace
