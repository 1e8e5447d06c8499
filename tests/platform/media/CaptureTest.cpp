/*
 * Runs pictures from a capture source through barcode decoding up to the scanner's delegate. The
 * fixture writes a QR picture with the qrencode program, and a one-dimensional code is drawn in
 * memory by ZXing. Two tests call the reader directly; the other two push frames into an injected
 * source and advance a manual clock, because the scanner looks at its source as that clock moves.
 * A source gives frames while it is started, so it is started, directly or through the scanner,
 * before a result is expected.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/media/BarcodeReader.h"
#include "platform/media/CaptureSource.h"
#include "platform/media/SystemSound.h"
#include "platform/media/ZXingWidgetController.h"
#include "platform/uikit/Image.h"
#include "tests/platform/media/MediaTestFiles.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using media::BarcodeKind;
using media::BarcodeReader;
using media::CaptureSource;
using media::ZXingWidgetController;

constexpr char kLoginCode[] = "tvlogin:5f1c2a9e-0b7d-4c1e-9a43-qiro";

class CaptureTest : public ::testing::Test {
protected:
    // Must stay declared before qrPath, whose initializer calls it; members are initialized in
    // declaration order.
    mediatest::TempFolder folder;
    std::string qrPath = folder.file("code.png");

    // The final 0 in setenv keeps an audio driver that the environment already names.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its picture.
        ASSERT_TRUE(mediatest::run({"qrencode", "-o", qrPath, kLoginCode})) << "qrencode is needed";
    }
};

TEST_F(CaptureTest, QrCodeFromAnImageFileDecodesInsideTheCropOnly) {
    // One unreadable path is tolerated as long as another picture loads; the last check of this
    // test covers the case where none does.
    auto source = CaptureSource::imageFiles({folder.file("missing.png"), qrPath});
    ASSERT_TRUE(source);
    EXPECT_EQ(source->nextFrame(), nullptr) << "stopped";
    source->start();
    auto frame = source->nextFrame();
    ASSERT_TRUE(frame);

    BarcodeReader qr;
    auto result = qr.decode(*frame);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, kLoginCode);
    EXPECT_EQ(result->format, "QRCode");
    // Fatal, because points[0] is read further down. A QR code has three finder patterns, hence at
    // least three points.
    ASSERT_GE(result->points.size(), 3u);
    for (const auto& p : result->points) {
        EXPECT_GT(p.x, 0);
        EXPECT_LT(p.x, frame->pixelWidth());
    }
    // A crop holding a corner of the code is not enough; one around it is.
    double w = frame->pixelWidth(), h = frame->pixelHeight();
    EXPECT_FALSE(qr.decode(*frame, {{0, 0}, {w / 3, h / 3}}));
    // The rectangle is an origin and a size, so this trims two pixels from each side.
    auto cropped = qr.decode(*frame, {{2, 2}, {w - 4, h - 4}});
    ASSERT_TRUE(cropped);
    // Points counted from the crop's own corner would be 2 pixels off and fail the tolerance of 1.
    EXPECT_NEAR(cropped->points[0].x, result->points[0].x, 1.0) << "points are in the whole picture";
    EXPECT_FALSE(BarcodeReader({BarcodeKind::OneD}).decode(*frame)) << "a one-D reader ignores QR codes";
    EXPECT_FALSE(CaptureSource::imageFiles({folder.file("missing.png")})) << "no picture at all";
}

TEST_F(CaptureTest, OneDimensionalCodesNeedTheOneDReader) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::EAN13);
    // The blank margin is the quiet zone that a one-dimensional reader needs to find where the
    // bars begin and end.
    writer.setMargin(10);
    auto matrix = ZXing::ToMatrix<std::uint8_t>(writer.encode(L"5901234123457", 300, 80));
    BarcodeReader oneD({BarcodeKind::OneD});
    // The last argument is the row stride. It equals the width because the matrix rows lie next to
    // each other without padding.
    auto result = oneD.decodeLuminance(matrix.data(), matrix.width(), matrix.height(), matrix.width());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "5901234123457");
    EXPECT_EQ(result->format, "EAN-13");
    EXPECT_FALSE(BarcodeReader().decodeLuminance(matrix.data(), matrix.width(), matrix.height(), matrix.width()));
    // A stride one byte short of the width would make rows overlap, so the reader refuses it.
    EXPECT_FALSE(oneD.decodeLuminance(matrix.data(), matrix.width(), matrix.height(), matrix.width() - 1));
}

// Keeps the delivered texts in order and counts cancels, so a test can tell one report from a
// repeated one.
struct Delegate : media::ZXingDelegate {
    std::vector<std::string> texts;
    int cancels = 0;
    void zxingControllerDidScanResult(ZXingWidgetController&, const std::string& text) override {
        texts.push_back(text);
    }
    void zxingControllerDidCancel(ZXingWidgetController&) override { ++cancels; }
};

TEST_F(CaptureTest, ScannerLooksFiveTimesASecondAndReportsTheFirstTextOnce) {
    ns::ManualClockScope scope;
    std::string beep = folder.file("beep-beep.aiff");
    ASSERT_TRUE(mediatest::run(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=880:duration=0.1", "-ar", "8000", beep}));
    auto delegate = std::make_shared<Delegate>();
    // The flags are the cancel button and the one-D mode, in that order.
    auto scanner = std::make_shared<ZXingWidgetController>(delegate, true, false);
    auto source = CaptureSource::injected();
    scanner->setCaptureSource(source);
    scanner->setSoundToPlay(beep);
    // The list of played sounds is shared by the whole process, and it is compared as a whole
    // below.
    media::SystemSound::clearPlayedSounds();
    ASSERT_TRUE(scanner->view());
    scanner->viewWillAppear(true);
    scanner->viewDidAppear(true);
    EXPECT_TRUE(scanner->isCapturing());

    auto blank = ui::Image::imageWithColor(ui::Color::whiteColor(), {120, 120});
    source->pushFrame(blank);
    scope.advance(1.0);
    EXPECT_TRUE(delegate->texts.empty());

    source->pushFrame(ui::Image::imageWithContentsOfFile(qrPath));
    // Ends 0.01 s short of a full interval after the last look. The next advance crosses that
    // point, with a microsecond to spare for rounding.
    scope.advance(ZXingWidgetController::kDecodeInterval - 0.01);
    EXPECT_TRUE(delegate->texts.empty()) << "not before the next look";
    scope.advance(0.01 + 1e-6);
    ASSERT_EQ(delegate->texts, std::vector<std::string>{kLoginCode});
    EXPECT_FALSE(scanner->isDecoding());
    EXPECT_EQ(media::SystemSound::playedSounds(), std::vector<std::string>{beep});
    EXPECT_FALSE(scanner->resultPoints().empty());
    scope.advance(2.0);
    EXPECT_EQ(delegate->texts.size(), 1u) << "decoding stops at a result";

    // Restarting scans again; a crop away from the code finds nothing.
    scanner->stopCapture();
    source->pushFrame(ui::Image::imageWithContentsOfFile(qrPath)); // a stopped source forgot its frame
    scanner->setCropRect({{0, 0}, {100, 100}});
    scanner->viewWillAppear(true);
    scanner->viewDidAppear(true);
    source->pushFrame(ui::Image::imageWithContentsOfFile(qrPath));
    scope.advance(1.0);
    EXPECT_EQ(delegate->texts.size(), 1u);
    // An empty rectangle lifts the crop. No new frame is pushed: the source still holds the last
    // one, so the next look finds the code.
    scanner->setCropRect({});
    scope.advance(0.2 + 1e-6);
    EXPECT_EQ(delegate->texts.size(), 2u);

    scanner->cancelled();
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_FALSE(scanner->isCapturing());
}

TEST_F(CaptureTest, ScannerWithAGoneDelegateOrNoCameraDoesNothing) {
    ns::ManualClockScope scope;
    auto delegate = std::make_shared<Delegate>();
    auto scanner = std::make_shared<ZXingWidgetController>(delegate, false, true);
    EXPECT_FALSE(scanner->showsCancel());
    EXPECT_TRUE(scanner->isOneDMode());
    ASSERT_EQ(scanner->readers().size(), 1u);
    EXPECT_EQ(scanner->readers()[0].kinds(), std::vector<BarcodeKind>{BarcodeKind::OneD});
    // Without this swap the one-D reader would find nothing in the QR picture and decoding would
    // go on.
    scanner->setReaders({BarcodeReader({BarcodeKind::QRCode})});
    auto source = CaptureSource::injected();
    scanner->setCaptureSource(source);
    scanner->startCapture();
    source->pushFrame(ui::Image::imageWithContentsOfFile(qrPath));
    // The test held the owning reference, so the scanner is left without a delegate. A find must
    // still end decoding.
    delegate.reset();
    scope.advance(1.0);
    EXPECT_FALSE(scanner->isDecoding()) << "found, with nobody to tell";
    EXPECT_FALSE(CaptureSource::camera("/nonexistent/video0"));
}

} // namespace
