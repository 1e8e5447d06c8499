/*
 * Feeds pictures of QR codes to the scanner view and checks what each scanned text leads to. A
 * text is sorted first: a web address raises a question before it is opened, a login code is sent
 * to the demo service with the user's token, and the refused kinds get a tip while scanning goes
 * on. Capture stops while a question is up and starts again, or not, depending on the outcome.
 * Time is a manual clock, so a pushed picture is looked at only once show() has moved the clock
 * past the decode interval. The pictures are made by qrencode and ffmpeg, which must be installed.
 */
#include "Player/code/MyPage/Services/NQScanningView.h"

#include "Player/code/MyPage/Services/NQScanLogin.h"
#include "Player/code/MyPage/Services/NQScanningController.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "demo/src/ActionRoutes.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Value.h"
#include "platform/media/CaptureSource.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/URLOpener.h"
#include "service/NQApiClient.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/platform/media/MediaTestFiles.h"
#include "tests/support/TestWindow.h"
#include "ui/NQAddLoadingDelegate.h"
#include "ui/NQAutocloseToastView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kIoCap = 20.0;
// Part of the sign that goes with a scan login, so the test can work out the sign it expects.
constexpr const char* kUid = "7001";
constexpr const char* kTvToken = "tv-token-7001";

// Keeps the calls as texts in one list, so a test can check the type, the number and the order of
// adding and removing together.
struct LoadingHost : NQAddLoadingDelegate {
    std::vector<std::string> calls;
    void addLoading(int loadingType) override { calls.push_back("add " + std::to_string(loadingType)); }
    void removeLoading() override { calls.push_back("remove"); }
};

class NQScanningViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(service.start());
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        demo::ActionRoutes::install(service);
        NQApiClient::resetSharedClients();
        // The login consists of three stored values: the user's data, the login flag and the
        // television token. The tests change the token on its own to get an expired login.
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", kUid}, {"username", "演示用户"}}));
        SettingManager::saveIntValueToUserDefaultsForKey(1, SettingManager::kIsLoginKey);
        SettingManager::setUserCenterTVToken(std::string(kTvToken));
        view = ns::make<NQScanningView>(ui::Rect(0, 0, 836, 653));
        view->setLoadingDelegate(host);
        // The source and the delegate are set before the view enters the window, because capture
        // starts as soon as the view is on screen.
        view->setCaptureSource(source);
        window->addSubview(view);
    }
    void TearDown() override {
        // The alerts are listed for the whole process, so topAlert() in a later test would find
        // one left up here.
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
        NQApiClient::resetSharedClients();
        service.stop();
    }

    // A picture of a QR code holding `text`, made by qrencode.
    std::shared_ptr<ui::Image> code(const std::string& text) {
        // The running number gives each picture a file of its own, so a later code doesn't
        // overwrite an earlier one.
        const std::string path = folder.file("code" + std::to_string(++codes) + ".png");
        EXPECT_TRUE(mediatest::run({"qrencode", "-o", path, text})) << "qrencode is needed";
        return ui::Image::imageWithContentsOfFile(path);
    }
    // Shows `picture` to the camera until the scanner's next look.
    void show(const std::shared_ptr<ui::Image>& picture) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(picture);
        source->pushFrame(picture);
        // The microsecond puts the clock just past the interval, so that rounding can't leave it a
        // hair short of the next look.
        clock.advance(media::ZXingWidgetController::kDecodeInterval + 1e-6);
        ns::RunLoop::main().runUntilIdle();
    }
    // The view has no controller after a cancel, and that counts as not capturing.
    bool capturing() const { return view->widController() && view->widController()->isDecoding(); }
    // Reads the label of the shared toast without asking whether it is up, so the text of an
    // earlier tip stays readable until another replaces it.
    static std::string toast() { return NQAutocloseToastView::sharedView()->lblToast()->text(); }
    static std::shared_ptr<ui::AlertView> topAlert() {
        const auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // For conditions that depend on the service; returns false when the cap runs out first.
    static bool waitFor(const std::function<bool()>& done) { return ns::RunLoop::main().runUntil(done, kIoCap); }

    ns::testing::TempSandbox sandbox;
    mediatest::TempFolder folder;
    int codes = 0;
    ns::ManualClockScope clock;
    demo::DemoService service;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<ui::RecordingURLOpener> opener = std::make_shared<ui::RecordingURLOpener>();
    ns::ScopedOverride<ui::URLOpener> openerScope{opener};
    // Takes pictures from pushFrame in place of a camera, so the tests run on a machine without
    // one.
    std::shared_ptr<media::CaptureSource> source = media::CaptureSource::injected();
    std::shared_ptr<LoadingHost> host = std::make_shared<LoadingHost>();
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
    std::shared_ptr<NQScanningView> view;
};

TEST_F(NQScanningViewTest, ScannedTextsAreSortedBeforeAnythingHappens) {
    using Kind = NQScanLogin::Kind;
    const std::pair<std::string, Kind> cases[] = {
        {"http://www.qiro.test/play?id=1", Kind::WebAddress},
        {"  https://qiro.test/a b\n", Kind::WebAddress},
        {"看看 http://qiro.test/x", Kind::WebAddress}, // the whole text is offered; only 确定 looks closer
        {"HTTPS://QIRO.TEST", Kind::LoginCode},        // the address test is case-sensitive
        {"www.qiro.test", Kind::LoginCode},
        {"qiro-tv-5f1c2a9e", Kind::LoginCode},
        {"", Kind::Blank},
        {" \t\n", Kind::Blank},
        {"javascript:alert('http://qiro.test')", Kind::OtherScheme},
        {"file:///etc/passwd", Kind::OtherScheme},
        {"ftp://qiro.test/a", Kind::OtherScheme},
        {"qiro-tv-1\x01rm", Kind::ControlCharacter},
        {"http://qiro.test/\x1b[2J", Kind::ControlCharacter},
        {std::string(NQScanLogin::kMaxTextBytes, 'a'), Kind::LoginCode},
        {std::string(NQScanLogin::kMaxTextBytes + 1, 'a'), Kind::TooLong},
    };
    for (const auto& [text, kind] : cases) {
        // Cuts the trace, since two of the texts are as long as the limit allows or longer.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(NQScanLogin::kindOfText(text), kind);
    }
    // White space around the address is taken off; words in front of it are not, so the second
    // text gives no address at all.
    EXPECT_EQ(NQScanLogin::openableAddress(" https://qiro.test/a \n"), "https://qiro.test/a");
    EXPECT_EQ(NQScanLogin::openableAddress("看看 http://qiro.test/x"), std::nullopt);
}

TEST_F(NQScanningViewTest, AWebAddressIsOpenedOnlyAfterTheQuestionAndOnlyWhenItIsOne) {
    EXPECT_TRUE(capturing()) << "capture runs once the view is on screen";
    show(ui::Image::imageWithColor(ui::Color::whiteColor(), {300, 300}));
    EXPECT_TRUE(capturing()) << "a picture without a code changes nothing";
    EXPECT_EQ(topAlert(), nullptr);

    show(code("http://www.qiro.test/play?id=1"));
    // Capture stops while the question is up, so the code still in view can't raise a second one.
    EXPECT_FALSE(capturing());
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), NQScanningView::kOpenAddressAlertTag);
    EXPECT_EQ(alert->title(), "是否在浏览器中打开此连接？");
    EXPECT_EQ(alert->message(), "http://www.qiro.test/play?id=1");
    ASSERT_TRUE(alert->tapButtonAtIndex(0)); // 取消
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_TRUE(capturing());

    // The same code asks again after a cancel: a text that was turned down isn't remembered.
    show(code("http://www.qiro.test/play?id=1"));
    ASSERT_TRUE(topAlert());
    ASSERT_TRUE(topAlert()->tapButtonAtIndex(1)); // 确定
    EXPECT_EQ(opener->opened, std::vector<std::string>{"http://www.qiro.test/play?id=1"});
    EXPECT_FALSE(capturing()) << "the browser takes over";

    // A text that only holds an address is asked about, but nothing opens.
    view->zxingControllerDidScanResult(*view->widController(), "看看 http://qiro.test/x");
    ASSERT_TRUE(topAlert());
    ASSERT_TRUE(topAlert()->tapButtonAtIndex(1));
    // Still the one address from before.
    EXPECT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(toast(), "只能在浏览器中打开网页地址");
    EXPECT_TRUE(capturing());
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(NQScanningViewTest, UnsafeOrOverlongCodesAreRefusedWithATipAndScanningGoesOn) {
    // 2100 bytes: over the limit and still inside what one QR code holds (a 10 KB text is handed over below).
    const std::pair<std::string, std::string> cases[] = {
        {"javascript:alert('http://qiro.test')", "不支持此类二维码"},
        {"file:///etc/passwd", "不支持此类二维码"},
        {"qiro-tv-1\x01rm", "二维码内容无效，无法识别"},
        {std::string(2100, '7'), "二维码内容过长，无法识别"},
    };
    for (const auto& [text, tip] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        show(code(text));
        EXPECT_EQ(toast(), tip);
        EXPECT_EQ(topAlert(), nullptr);
        // Scanning goes on without a question, so the next case can push its picture right away.
        EXPECT_TRUE(capturing());
    }
    view->zxingControllerDidScanResult(*view->widController(), std::string(10 * 1024, 'q'));
    EXPECT_EQ(toast(), "二维码内容过长，无法识别");
    view->zxingControllerDidScanResult(*view->widController(), "   ");
    EXPECT_TRUE(capturing());
    EXPECT_TRUE(opener->opened.empty());
    // The loading indicator belongs to a login on its way, and none of these texts starts one.
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(service.requestCount(), 0u) << "nothing refused reaches the service";
}

TEST_F(NQScanningViewTest, ALoginCodeLogsTheTelevisionInAsTheUser) {
    // The prefix makes a code the demo service accepts; the &, = and space behind it would be lost
    // or split if the code were not escaped in the request.
    const std::string tv = std::string(demo::ActionRoutes::kTvCodePrefix) + "a&b=c d";
    show(code(tv));
    // The indicator is added while the scan is handled, before the service has answered, so the
    // removal isn't in the list yet.
    EXPECT_EQ(host->calls, std::vector<std::string>{"add 13"});
    ASSERT_TRUE(waitFor([&] { return toast() == "同步登录成功"; }));
    EXPECT_EQ(host->calls, (std::vector<std::string>{"add 13", "remove"}));
    auto sent = demo::ActionRoutes::scanLogins();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].guid, tv);
    EXPECT_EQ(sent[0].tk, kTvToken);
    // The sign covers the code, the user id and the salt, joined in this order with nothing in
    // between, and uses the code as scanned, not its escaped form.
    EXPECT_EQ(sent[0].key, md5(tv + kUid + (*config)->salt(NQScanLogin::kSaltName)));
    EXPECT_TRUE(capturing()) << "ready for the next code";

    // The television refuses: the retry question, whose answers both scan again.
    show(code(demo::ActionRoutes::kRefusedCode));
    ASSERT_TRUE(waitFor([&] { return topAlert() != nullptr; }));
    EXPECT_EQ(topAlert()->tag(), NQScanningView::kScanLoginFailedAlertTag);
    EXPECT_EQ(topAlert()->buttonTitleAtIndex(1), "重试");
    EXPECT_FALSE(capturing());
    // Button 1 tries again; button 0 of the same alert is pressed in the test of a stopped
    // service, and both turn the camera back on.
    ASSERT_TRUE(topAlert()->tapButtonAtIndex(1));
    EXPECT_TRUE(capturing());

    // The login expired: the stored login goes and the camera stays off.
    SettingManager::setUserCenterTVToken(std::string(demo::ActionRoutes::kExpiredToken));
    show(code(tv));
    ASSERT_TRUE(waitFor([&] { return toast() == "登录信息已过期,请重新登录"; }));
    EXPECT_FALSE(SettingManager::isUserLogin());
    EXPECT_EQ(SettingManager::getValueFromUserDefaults(SettingManager::kIsLoginKey), 0);
    EXPECT_FALSE(capturing());

    // Nobody logged in: nothing is sent.
    view->zxingControllerDidScanResult(*view->widController(), tv);
    EXPECT_EQ(toast(), "请先登录");
    ns::RunLoop::main().runUntilIdle();
    // Three records: the accepted code, the refused one and the one with the expired token. The
    // last attempt stopped at the login check and added none.
    EXPECT_EQ(demo::ActionRoutes::scanLogins().size(), 3u);
}

TEST_F(NQScanningViewTest, ADeadServiceAsksToRetry) {
    // Stopped only now, after SetUp has built the view and the configuration around a running
    // service. A failed connection ends in the same question as a refusal.
    service.stop();
    show(code("qiro-tv-1"));
    ASSERT_TRUE(waitFor([&] { return topAlert() != nullptr; }));
    EXPECT_EQ(topAlert()->tag(), NQScanningView::kScanLoginFailedAlertTag);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"add 13", "remove"}));
    ASSERT_TRUE(topAlert()->tapButtonAtIndex(0)); // 取消 scans again too
    EXPECT_TRUE(capturing());
}

TEST_F(NQScanningViewTest, ACancelWhileALoginIsPendingDropsTheLateAnswer) {
    // A second's answer, so the cancel comes while it is on its way (a quick one could be taken in by the scan).
    service.setFault("/android/dynamic.php", demo::Fault{.delay = 1, .count = 1});
    show(code("qiro-tv-2"));
    // The cancel removes the controller and the loading indicator at once, without waiting for the
    // pending answer.
    view->widController()->cancelled();
    EXPECT_EQ(view->widController(), nullptr);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"add 13", "remove"}));
    // The request itself isn't taken back: the service still records it.
    ASSERT_TRUE(waitFor([&] { return demo::ActionRoutes::scanLogins().size() == 1; }));
    // The condition is never true, so the loop runs for the full 0.3 and an answer that comes late
    // can be handled before the checks below.
    ns::RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_NE(toast(), "同步登录成功");
    // Still two calls: the late answer must not remove the indicator a second time.
    EXPECT_EQ(host->calls.size(), 2u);
}

TEST_F(NQScanningViewTest, CaptureFollowsTheViewOnAndOffScreen) {
    // Held here so that the scanner outlives the view and can be examined after the view is gone.
    auto scanner = view->widController();
    view->removeFromSuperview();
    EXPECT_FALSE(scanner->isCapturing());
    // A movie that ends while the scanner is off screen leaves the camera off; on screen it starts it again.
    ns::NotificationCenter::shared()->post(kMoviePlayerDidFinishNotification, nullptr, ns::Value());
    EXPECT_FALSE(scanner->isCapturing());
    window->addSubview(view);
    EXPECT_TRUE(scanner->isCapturing());
    // Stopped by hand while the view stays on screen, so that only the notification can be what
    // starts it again.
    scanner->stopCapture();
    ns::NotificationCenter::shared()->post(kMoviePlayerDidFinishNotification, nullptr, ns::Value());
    EXPECT_TRUE(scanner->isCapturing());
    EXPECT_EQ(scanner->delegate(), view) << "still the view's scanner";
    EXPECT_EQ(scanner->title(), "二维码扫码");
    EXPECT_EQ(scanner->scanType(), 1);

    // The window drops its reference on removal and the test drops its own. If the view is gone
    // then, neither the scanner, which is still held here, nor the notification centre was keeping
    // it alive.
    std::weak_ptr<NQScanningView> weak = view;
    view->removeFromSuperview();
    view.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(scanner->isCapturing());
    // The scanner doesn't own its delegate, and after the view's end it reads as null instead of
    // pointing at a destroyed view.
    EXPECT_EQ(scanner->delegate(), nullptr);
}

} // namespace

namespace {

// Without a camera the user picks a picture from the documents folder; it is read once.
TEST_F(NQScanningViewTest, APictureFromTheDocumentsFolderIsScannedOnce) {
    namespace fs = std::filesystem;
    const fs::path documents = ns::Sandbox::shared()->documents();
    // The folder may be missing in a new sandbox; if it is there already, this changes nothing.
    fs::create_directories(documents);
    const std::string tv = std::string(demo::ActionRoutes::kTvCodePrefix) + "picked";
    ASSERT_TRUE(mediatest::run({"qrencode", "-o", (documents / "tv.png").string(), tv}));
    ASSERT_TRUE(mediatest::run({"qrencode", "-o", folder.file("outside.png"), "qiro-tv-outside"}));
    // A link with a picture's name that leads out of the documents folder; it must not be offered.
    fs::create_symlink(folder.file("outside.png"), documents / "link.png");
    ASSERT_TRUE(mediatest::run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=white:s=200x200", "-frames:v", "1",
                                (documents / "white.JPG").string()}));
    std::ofstream(documents / "notes.txt") << "qiro-tv-text";
    // Checked only on a machine without a camera, since the button is offered for that case.
    if (!media::CaptureSource::camera()) {
        ASSERT_TRUE(view->widController()->pictureButton()) << "offered where there is no camera";
    }
    // The link and the text file are left out, and the capital .JPG shows that the case of the
    // ending doesn't matter.
    EXPECT_EQ(NQScanningController::pictureFiles(), (std::vector<std::string>{"tv.png", "white.JPG"}));

    // Finds the button by its title, so the test doesn't depend on where a file stands in the
    // sheet. The lambda returns after the tap, and FAIL is reached only when no title matched.
    auto pick = [&](const std::string& name) {
        view->widController()->choosePicture();
        const auto sheets = ui::ActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u);
        for (int i = 0; i < sheets[0]->numberOfButtons(); ++i) {
            if (sheets[0]->buttonTitleAtIndex(i) == name) {
                ASSERT_TRUE(sheets[0]->tapButtonAtIndex(i));
                return;
            }
        }
        FAIL() << name << " not offered";
    };
    // A picture without a code gives a tip and sends nothing, so the single login counted below
    // comes from tv.png.
    pick("white.JPG");
    EXPECT_EQ(toast(), "图片中没有找到二维码");
    pick("tv.png");
    // A picked picture is decoded at the scanner's next look, like a pushed one, so the clock has
    // to move first.
    clock.advance(media::ZXingWidgetController::kDecodeInterval + 1e-6);
    ASSERT_TRUE(waitFor([&] { return toast() == "同步登录成功"; }));
    // Moves the clock on again and keeps the loop running, so that a second reading of the same
    // picture would show up as a second login.
    clock.advance(2.0);
    ns::RunLoop::main().runUntil([] { return false; }, 0.3);
    const auto sent = demo::ActionRoutes::scanLogins();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].guid, tv);

    // With the folder gone there is nothing to list, and a tip takes the place of an empty sheet.
    fs::remove_all(documents);
    view->widController()->choosePicture();
    EXPECT_EQ(toast(), "文稿文件夹中没有图片，请先放入二维码图片");
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
}

} // namespace
