/*
 * Loads pictures from the loopback service and checks what the downloader keeps, refuses, shares
 * and drops. The fixture serves one small PNG for paths under /img/ and builds a downloader over a
 * temporary folder. A Loaded holds what a completion delivered, and load() starts a request and
 * waits until that has come. The service's request counts tell a cache hit or a joined transfer
 * from a second download.
 */
#include "platform/network/ImageDownloader.h"

#include "platform/foundation/Crypto.h"
#include "platform/uikit/Image.h"
#include "tests/platform/network/NetTestSupport.h"

using namespace net;

namespace {

struct Loaded {
    bool done = false;
    std::shared_ptr<ui::Image> image;
    std::optional<Error> error;
    bool fromCache = false;

    // The closure keeps a pointer to this Loaded, so the Loaded has to stay in place until its
    // load has completed or been cancelled.
    ImageDownloader::Completion completion() {
        return [this](std::shared_ptr<ui::Image> i, std::optional<Error> e, bool cached) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            done = true;
            image = std::move(i);
            error = std::move(e);
            fromCache = cached;
        };
    }
};

class ImageDownloaderTest : public testsupport::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        auto png = ui::Image::imageWithColor(ui::Color(1, 0, 0, 1), {4, 3})->pngData();
        pngBytes.assign(png.begin(), png.end());
        service.addRoute("GET", "/img/(.*)", [this](const demo::Request&, demo::Response& r) {
            r.contentType = "image/png";
            r.body = pngBytes;
        });
        service.addRoute("GET", "/text.png", [](const demo::Request&, demo::Response& r) { r.body = "not a picture"; });
        downloader = std::make_shared<ImageDownloader>(dir.path() + "/ImageCache");
    }
    void load(Loaded& l, const std::string& url) {
        downloader->load(url, l.completion());
        // A failed assertion here returns from this helper alone; the calling test goes on to its
        // own checks.
        ASSERT_TRUE(waitFor([&] { return l.done; }));
    }

    std::string pngBytes;
    nettest::TempDir dir;
    std::shared_ptr<ImageDownloader> downloader;
};

TEST_F(ImageDownloaderTest, MissThenMemoryThenDiskHits) {
    std::string url = service.url("/img/a.png");
    Loaded first, second, third;
    load(first, url);
    // The streamed text is evaluated only when the assertion fails, so error is not dereferenced
    // after a good load.
    ASSERT_TRUE(first.image) << first.error->description();
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(first.image->pixelWidth(), 4);
    EXPECT_TRUE(downloader->isImageCached(url));
    EXPECT_EQ(downloader->cachedImagePath(url),
              dir.path() + "/ImageCache/" + ns::md5Hex(std::string_view(url)) + ".png");
    EXPECT_EQ(nettest::readFile(downloader->cachedImagePath(url)), pngBytes);
    EXPECT_EQ(downloader->diskCacheSize(), std::int64_t(pngBytes.size()));
    // Memory counts decoded pixels, 4 by 3 at 4 bytes each, 48 in all, while the disk size above
    // counts encoded PNG bytes.
    EXPECT_EQ(downloader->memoryCacheBytes(), 4 * 3 * 4);

    load(second, url);
    EXPECT_TRUE(second.fromCache);
    // Compares pointers: a memory hit hands out the same image object, not a second decode.
    EXPECT_EQ(second.image, first.image);

    // With memory emptied the third load has to come from the disk, and the request count of 1
    // shows that neither repeat reached the service.
    downloader->clearMemory();
    load(third, url);
    ASSERT_TRUE(third.image);
    EXPECT_TRUE(third.fromCache);
    EXPECT_EQ(service.requestCount("/img/a.png"), 1u);

    downloader->clearDisk();
    EXPECT_FALSE(downloader->isImageCached(url));
    EXPECT_EQ(downloader->diskCacheSize(), 0);
}

TEST_F(ImageDownloaderTest, OnlySuccessfulDecodableAnswersAreStored) {
    struct Case {
        std::string path;
        int code;
    };
    std::vector<Case> cases{
        {"/status/404", ErrorBadServerResponse},
        {"/text.png", ErrorCannotDecodeContentData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Loaded l;
        load(l, service.url(c.path));
        EXPECT_FALSE(l.image);
        ASSERT_TRUE(l.error);
        EXPECT_EQ(l.error->code, c.code);
        EXPECT_FALSE(downloader->isImageCached(service.url(c.path)));
    }
    Loaded other;
    load(other, "file:///etc/hostname.png");
    ASSERT_TRUE(other.error);
    EXPECT_EQ(other.error->code, ErrorUnsupportedURL);
    EXPECT_EQ(downloader->diskCacheSize(), 0);
}

TEST_F(ImageDownloaderTest, CancelDropsOneLoadAndCancellingTheLastStopsTheTransfer) {
    demo::Fault slow;
    slow.delay = 30;
    service.setFault("/img/slow.png", slow);
    std::string url = service.url("/img/slow.png");
    // The addresses of these two serve as owners; their values are not used.
    int view1 = 0, view2 = 0;
    Loaded a, b;
    downloader->load(url, a.completion(), &view1);
    downloader->load(url, b.completion(), &view2);
    // The cancels below must meet a transfer that is under way, so wait until the service has seen
    // it.
    ASSERT_TRUE(waitForServiceRequests("/img/slow.png", 1));
    downloader->cancelForOwner(&view1);
    downloader->cancelForOwner(&view2);
    // A fresh load of another picture completes; the cancelled ones never do.
    Loaded c;
    load(c, service.url("/img/c.png"));
    // Runs what is still queued, so that a stray completion of a cancelled load would show in the
    // checks below.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(a.done);
    EXPECT_FALSE(b.done);
    EXPECT_EQ(service.requestCount("/img/slow.png"), 1u);
    service.stop();
}

TEST_F(ImageDownloaderTest, LoadsOfOneURLShareATransfer) {
    std::string url = service.url("/img/shared.png");
    Loaded a, b;
    downloader->load(url, a.completion());
    auto token = downloader->load(url, b.completion());
    Loaded c;
    downloader->load(url, c.completion());
    // Two other loads still want this transfer, so dropping the middle one must not stop it.
    downloader->cancel(token);
    ASSERT_TRUE(waitFor([&] { return a.done && c.done; }));
    EXPECT_FALSE(b.done);
    EXPECT_TRUE(a.image && c.image);
    EXPECT_EQ(service.requestCount("/img/shared.png"), 1u);
}

TEST(ImageDownloaderNames, CacheFileNameTable) {
    struct Case {
        std::string url, extension;
    };
    // The hash covers the whole URL, query included, so the first two rows get different names
    // with the same extension. An overlong extension, or one holding a percent escape, is left
    // out.
    std::vector<Case> cases{
        {"http://h/a/b.jpg", ".jpg"},    {"http://h/a/b.jpg?x=1", ".jpg"}, {"http://h/a/b", ""},
        {"http://h/a/b.toolongext", ""}, {"http://h/a/b.p%2Fg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ImageDownloader::cacheFileName(c.url), ns::md5Hex(std::string_view(c.url)) + c.extension);
    }
}

} // namespace
