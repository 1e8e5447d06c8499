#include "platform/uikit/GraphicsContext.h"

#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/PangoTextMeasurer.h"
#include "platform/uikit/TextMeasurer.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace ui;

namespace {

constexpr std::uint32_t kRed = 0xffff0000u;
constexpr std::uint32_t kGreen = 0xff00ff00u;
constexpr std::uint32_t kBlue = 0xff0000ffu;
constexpr std::uint32_t kWhite = 0xffffffffu;

std::uint32_t alphaOf(std::uint32_t p) {
    return p >> 24;
}

// Ink (summed alpha) inside a rectangle of pixels.
double ink(const Image& image, const Rect& r) {
    double sum = 0;
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
        for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
            sum += alphaOf(image.pixelAt(x, y)) / 255.0;
        }
    }
    return sum;
}

// Column span [first, last] of pixels with any ink; {-1, -1} when none.
std::pair<int, int> inkColumns(const Image& image) {
    int first = -1, last = -1;
    for (int x = 0; x < image.pixelWidth(); ++x) {
        for (int y = 0; y < image.pixelHeight(); ++y) {
            if (alphaOf(image.pixelAt(x, y)) > 0) {
                if (first < 0) {
                    first = x;
                }
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

TEST(GraphicsContextTest, FillsStrokesAndClips) {
    ImageContext ic({100, 60});
    GraphicsContext& g = ic.context();
    g.fillRect({0, 0, 50, 30}, Color::redColor());
    g.fillRoundedRect({50, 0, 50, 30}, 10, Color::greenColor());
    g.save();
    g.clipToRect({0, 30, 20, 30});
    g.fillRect({0, 30, 100, 30}, Color::blueColor()); // only the clipped part lands
    g.restore();
    g.strokeRect({60.5, 40.5, 30, 10}, Color::whiteColor(), 1);
    g.drawLine({30, 45}, {40, 45}, Color::blackColor(), 4, LineCap::Round);
    auto img = ic.image();

    EXPECT_EQ(img->pixelAt(10, 10), kRed);
    EXPECT_EQ(img->pixelAt(75, 15), kGreen);
    EXPECT_EQ(alphaOf(img->pixelAt(50, 0)), 0u); // rounded corner cut away
    EXPECT_EQ(img->pixelAt(99, 29) >> 24, 0u);
    EXPECT_EQ(img->pixelAt(10, 40), kBlue);
    EXPECT_EQ(alphaOf(img->pixelAt(30, 55)), 0u); // outside the clip
    EXPECT_EQ(img->pixelAt(60, 45), kWhite);      // the stroke on the edge
    EXPECT_EQ(alphaOf(img->pixelAt(75, 45)), 0u); // not filled inside
    EXPECT_GT(alphaOf(img->pixelAt(28, 45)), 0u); // the round cap reaches past the end
    EXPECT_EQ(alphaOf(img->pixelAt(26, 45)), 0u);
}

TEST(GraphicsContextTest, TransformsAndTransparencyLayers) {
    ImageContext ic({40, 40});
    GraphicsContext& g = ic.context();
    g.save();
    g.translate(20, 20);
    g.rotate(std::numbers::pi / 2);
    g.fillRect({0, 0, 10, 4}, Color::redColor()); // turned: covers x 16..20, y 20..30
    EXPECT_EQ(g.transform().apply(Point{10, 0}), (Point{20, 30}));
    g.restore();
    g.save();
    g.scale(0, 1); // flat: hides what follows until restore, leaves the context usable
    g.fillRect({0, 30, 10, 10}, Color::redColor());
    g.restore();
    g.fillRect({30, 30, 10, 10}, Color::greenColor());
    g.beginTransparencyLayer();
    g.fillRect({0, 0, 10, 10}, Color::blueColor());
    g.fillRect({5, 0, 10, 10}, Color::blueColor()); // overlap is not darker: the group is composited once
    g.endTransparencyLayer(0.5);
    auto img = ic.image();
    EXPECT_EQ(img->pixelAt(18, 25), kRed);
    EXPECT_EQ(alphaOf(img->pixelAt(22, 25)), 0u);
    EXPECT_EQ(alphaOf(img->pixelAt(5, 35)), 0u);
    EXPECT_EQ(img->pixelAt(35, 35), kGreen);
    EXPECT_EQ(img->pixelAt(2, 2), img->pixelAt(7, 2));
    EXPECT_NEAR(static_cast<int>(alphaOf(img->pixelAt(7, 2))), 128, 1);
}

TEST(GraphicsContextTest, PathsAndCurrentContext) {
    EXPECT_EQ(GraphicsContext::current(), nullptr);
    {
        ImageContext ic({40, 40});
        EXPECT_EQ(GraphicsContext::current(), &ic.context());
        ic.context().setFillColor(Color::redColor());
        BezierPath tri;
        tri.moveToPoint({0, 0});
        tri.addLineToPoint({40, 0});
        tri.addQuadCurveToPointControlPoint({0, 40}, {40, 40});
        tri.closePath();
        EXPECT_EQ(tri.bounds(), Rect(0, 0, 40, 40));
        EXPECT_EQ(tri.currentPoint(), (Point{0, 0}));
        tri.fill(); // into the current context
        {
            ImageContext inner({2, 2});
            EXPECT_EQ(GraphicsContext::current(), &inner.context());
        }
        EXPECT_EQ(GraphicsContext::current(), &ic.context());
        auto img = ic.image();
        EXPECT_EQ(img->pixelAt(5, 5), kRed);
        EXPECT_EQ(alphaOf(img->pixelAt(37, 37)), 0u); // beyond the curve
        auto rounded = BezierPath::roundedRect({0, 0, 20, 10}, 5);
        Rect b = rounded.bounds();
        EXPECT_NEAR(b.minX(), 0, 1e-9);
        EXPECT_NEAR(b.minY(), 0, 1e-9);
        EXPECT_NEAR(b.maxX(), 20, 1e-9);
        EXPECT_NEAR(b.maxY(), 10, 1e-9);
    }
    EXPECT_EQ(GraphicsContext::current(), nullptr);
}

TEST(GraphicsContextTest, ImagesByContentModeAndCaps) {
    // A 10 x 10 picture: red border of 3, blue middle.
    ImageContext src({10, 10});
    src.context().fillRect({0, 0, 10, 10}, Color::redColor());
    src.context().fillRect({3, 3, 4, 4}, Color::blueColor());
    auto picture = src.image();

    ImageContext ic({100, 40});
    GraphicsContext& g = ic.context();
    g.drawImage(*picture, {0, 0, 40, 20}, ContentMode::ScaleAspectFit); // 20 x 20 centred: x 10..30
    g.drawImage(*picture->resizableImage({3, 3, 3, 3}), {50, 0, 50, 40}, ContentMode::ScaleToFill);
    g.drawImage(*picture, {0, 25, 30, 15}, ContentMode::TopLeft); // own size from the top left
    auto img = ic.image();

    EXPECT_EQ(alphaOf(img->pixelAt(5, 10)), 0u); // the fit leaves bars
    EXPECT_EQ(img->pixelAt(20, 10), kBlue);
    EXPECT_EQ(img->pixelAt(11, 1), kRed);
    // Caps keep 3 pixels of red on each side; the middle stretches blue.
    EXPECT_EQ(img->pixelAt(51, 20), kRed);
    EXPECT_EQ(img->pixelAt(52, 20), kRed);
    EXPECT_EQ(img->pixelAt(54, 20), kBlue);
    EXPECT_EQ(img->pixelAt(95, 20), kBlue);
    EXPECT_EQ(img->pixelAt(98, 20), kRed);
    EXPECT_EQ(img->pixelAt(75, 1), kRed);
    EXPECT_EQ(img->pixelAt(75, 38), kRed);
    EXPECT_EQ(img->pixelAt(5, 30), kBlue);
    EXPECT_EQ(alphaOf(img->pixelAt(12, 30)), 0u);
}

TEST(GraphicsContextTest, PatternColoursTile) {
    ImageContext tileCtx({2, 2});
    tileCtx.context().fillRect({0, 0, 1, 2}, Color::redColor());
    tileCtx.context().fillRect({1, 0, 1, 2}, Color::greenColor());
    auto tile = tileCtx.image();
    ImageContext ic({10, 4});
    ic.context().fillRect({0, 0, 10, 4}, Color::colorWithPatternImage(tile));
    auto img = ic.image();
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(img->pixelAt(x, 3), x % 2 == 0 ? kRed : kGreen) << x;
    }
}

TEST(GraphicsContextTest, ChineseTextLandsWhereMeasured) {
    auto pango = std::make_shared<PangoTextMeasurer>();
    ns::ScopedOverride<TextMeasurer> measurer(pango);
    Font font = Font::systemFont(16);
    const std::string text = "你好世界";
    Size measured = pango->sizeOfLine(text, font); // 64 x 19

    ImageContext ic({200, 60});
    GraphicsContext& g = ic.context();
    Size drawn = g.drawText(text, {0, 0, 200, 20}, font, Color::blackColor(), TextAlignment::Center);
    EXPECT_EQ(drawn, measured);
    auto img = ic.image();
    auto [first, last] = inkColumns(*img);
    // Centred: the 64-pixel line starts at 68; glyphs have small side bearings.
    EXPECT_GE(first, 68);
    EXPECT_LE(first, 72);
    EXPECT_LE(last, 132);
    EXPECT_GE(last, 126);
    EXPECT_GT(ink(*img, {68, 0, 64, 20}), 40);
    EXPECT_EQ(ink(*img, {0, 20, 200, 40}), 0); // nothing below the line
}

TEST(GraphicsContextTest, TextLinesAlignmentAndBold) {
    ns::ScopedOverride<TextMeasurer> measurer(std::make_shared<PangoTextMeasurer>());
    Font font = Font::systemFont(16);
    const std::string text = "这是一段比较长的中文文字，用来测试换行是否正确。";

    // One line of a long text in a tall rect: nothing below the first line.
    {
        ImageContext ic({100, 80});
        ic.context().drawText(text, {0, 0, 100, 80}, font, Color::blackColor(), TextAlignment::Left,
                              LineBreakMode::TailTruncation, 1);
        auto img = ic.image();
        EXPECT_GT(ink(*img, {0, 0, 100, 19}), 30);
        EXPECT_EQ(ink(*img, {0, 20, 100, 60}), 0);
        EXPECT_LE(inkColumns(*img).second, 99);
    }
    // Any number of lines: as many as fit the rect (two of 19 in 40).
    {
        ImageContext ic({100, 80});
        Size drawn = ic.context().drawText(text, {0, 0, 100, 40}, font, Color::blackColor());
        EXPECT_EQ(drawn.height, 38);
        auto img = ic.image();
        EXPECT_GT(ink(*img, {0, 19, 100, 19}), 30);
        EXPECT_EQ(ink(*img, {0, 40, 100, 40}), 0);
    }
    // Right alignment puts the ink at the right edge.
    {
        ImageContext ic({200, 20});
        ic.context().drawText("右", {0, 0, 200, 20}, font, Color::blackColor(), TextAlignment::Right);
        auto [first, last] = inkColumns(*ic.image());
        EXPECT_GE(first, 184);
        EXPECT_LE(last, 199);
    }
    // Bold is synthesized: more ink, the same advance.
    {
        ImageContext regular({80, 20});
        regular.context().drawText("粗体", {0, 0, 80, 20}, font, Color::blackColor());
        ImageContext bold({80, 20});
        bold.context().drawText("粗体", {0, 0, 80, 20}, Font::boldSystemFont(16), Color::blackColor());
        EXPECT_GT(ink(*bold.image(), {0, 0, 80, 20}), ink(*regular.image(), {0, 0, 80, 20}) * 1.2);
    }
}

TEST(GraphicsContextTest, TextDrawsWithAFixedMeasurerInstalled) {
    // Arithmetic tests install the fixed measurer; drawing still works with real glyphs.
    ns::ScopedOverride<TextMeasurer> measurer(std::make_shared<FixedTextMeasurer>());
    ImageContext ic({100, 20});
    Size drawn = ic.context().drawText("文字", {0, 0, 100, 20}, Font::systemFont(16), Color::redColor());
    EXPECT_EQ(drawn.width, 32);
    EXPECT_GT(ink(*ic.image(), {0, 0, 40, 20}), 20);
}

TEST(GraphicsContextTest, AttributedRunsKeepTheirColours) {
    ns::ScopedOverride<TextMeasurer> measurer(std::make_shared<PangoTextMeasurer>());
    ImageContext ic({200, 40});
    std::vector<TextRun> runs = {{"红红", Font::boldSystemFont(20), Color::redColor()},
                                 {"蓝蓝", Font::boldSystemFont(20), Color::blueColor()}};
    ic.context().drawRuns(runs, {0, 0, 200, 40});
    auto img = ic.image();
    auto dominant = [&](int x0, int x1) {
        double r = 0, b = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = x0; x < x1; ++x) {
                std::uint32_t p = img->pixelAt(x, y);
                r += (p >> 16) & 0xff;
                b += p & 0xff;
            }
        }
        return std::make_pair(r, b);
    };
    auto [r1, b1] = dominant(0, 40);
    auto [r2, b2] = dominant(40, 80);
    EXPECT_GT(r1, 10 * (b1 + 1));
    EXPECT_GT(b2, 10 * (r2 + 1));
}

namespace {

// A picture whose every pixel differs from its neighbours, so any change of sampling shows.
std::shared_ptr<Image> noisePicture(int w, int h, std::uint32_t seed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    std::uint32_t x = seed;
    for (auto& p : pixels) {
        x = x * 1664525u + 1013904223u;
        p = 0xff000000u | (x >> 8);
    }
    return Image::fromARGB32(w, h, w * 4, reinterpret_cast<const std::uint8_t*>(pixels.data()));
}

std::vector<std::uint32_t> pixelsOf(const Image& image) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            out.push_back(image.pixelAt(x, y));
        }
    }
    return out;
}

// The same drawing on a fresh canvas.
std::vector<std::uint32_t> drawOnce(const Image& picture, const Rect& rect, double alpha = 1, double scale = 1) {
    ImageContext ic({220, 160});
    ic.context().fillRect({0, 0, 220, 160}, Color::whiteColor());
    ic.context().scale(scale, scale);
    ic.context().drawImage(picture, rect, ContentMode::ScaleToFill, alpha);
    return pixelsOf(*ic.image());
}

} // namespace

TEST(GraphicsContextTest, ScaledPicturesDrawTheSameFromTheCache) {
    auto picture = noisePicture(400, 300, 7);
    auto capped = noisePicture(60, 40, 9)->resizableImage({8, 8, 8, 8});
    struct Case {
        const char* name;
        std::shared_ptr<Image> picture;
        Rect rect;
        double alpha;
        double scale;
        bool cached; // a picture of a sub-pixel size is always resampled where it lands
    };
    const Case cases[] = {
        {"shrunk to a poster", picture, {12, 7, 185, 138}, 1, 1, true},
        {"half transparent", picture, {12, 7, 185, 138}, 0.5, 1, true},
        {"through a scaled context", picture, {2, 4, 100, 70}, 1, 1.5, true},
        {"enlarged", noisePicture(50, 40, 3), {0, 0, 210, 150}, 1, 1, true},
        {"caps stretched", capped, {4, 4, 200, 90}, 1, 1, true},
        {"sub-pixel place", picture, {10.5, 3.25, 185, 138}, 1, 1, true},
        {"sub-pixel size", picture, {3, 2, 100.5, 70}, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicsContext::clearScaledImageCache();
        auto direct = drawOnce(*c.picture, c.rect, c.alpha, c.scale); // first sight: not kept
        auto filled = drawOnce(*c.picture, c.rect, c.alpha, c.scale); // second: resampled into the cache
        EXPECT_EQ(GraphicsContext::scaledImageCacheUse().entries > 0, c.cached);
        auto cached = drawOnce(*c.picture, c.rect, c.alpha, c.scale); // third: copied from the cache
        EXPECT_TRUE(filled == cached);
        EXPECT_TRUE(direct == cached);
    }
    // An upright picture at a sub-pixel place lands on the nearest whole pixels, as a scroll by fractions moves it.
    EXPECT_TRUE(drawOnce(*picture, {10.5, 3.25, 185, 138}) == drawOnce(*picture, {11, 3, 185, 138}));
    EXPECT_TRUE(drawOnce(*picture, {10.5, 3.25, 400, 300}) == drawOnce(*picture, {11, 3, 400, 300}));
}

TEST(GraphicsContextTest, ScaledPictureCacheFollowsPictureAndSizeAndLetsGo) {
    GraphicsContext::clearScaledImageCache();
    auto first = noisePicture(400, 300, 1);
    auto second = noisePicture(400, 300, 2);
    const Rect poster{12, 7, 185, 138};
    auto firstDirect = drawOnce(*first, poster);
    drawOnce(*first, poster);
    // Another picture of the same size at the same place shows its own pixels, not the cached ones.
    auto secondDirect = drawOnce(*second, poster);
    EXPECT_FALSE(secondDirect == firstDirect);
    drawOnce(*second, poster);
    EXPECT_TRUE(drawOnce(*second, poster) == secondDirect);
    EXPECT_TRUE(drawOnce(*first, poster) == firstDirect);
    // The same picture at another size is resampled for that size.
    const Rect larger{2, 2, 200, 150};
    auto largerDirect = drawOnce(*first, larger);
    drawOnce(*first, larger);
    EXPECT_TRUE(drawOnce(*first, larger) == largerDirect);
    EXPECT_FALSE(largerDirect == firstDirect);
    EXPECT_EQ(GraphicsContext::scaledImageCacheUse().entries, 3u);
    // A picture that goes takes its entries with it.
    first.reset();
    EXPECT_EQ(GraphicsContext::scaledImageCacheUse().entries, 1u);
    second.reset();
    EXPECT_EQ(GraphicsContext::scaledImageCacheUse().entries, 0u);
    EXPECT_EQ(GraphicsContext::scaledImageCacheUse().bytes, 0u);
}

TEST(GraphicsContextTest, ScaledPictureCacheStaysInItsBudget) {
    GraphicsContext::clearScaledImageCache();
    // Each picture is shown twice at 1000 x 1000 device pixels (4 MB resampled): far more than the budget.
    std::vector<std::shared_ptr<Image>> kept;
    const int count = static_cast<int>(GraphicsContext::kScaledImageCacheBudget / 4'000'000) + 4;
    for (int i = 0; i < count; ++i) {
        kept.push_back(noisePicture(20, 20, static_cast<std::uint32_t>(i)));
        for (int pass = 0; pass < 2; ++pass) {
            ImageContext ic({1000, 1000});
            ic.context().drawImage(*kept.back(), {0, 0, 1000, 1000});
        }
    }
    auto use = GraphicsContext::scaledImageCacheUse();
    EXPECT_LE(use.bytes, GraphicsContext::kScaledImageCacheBudget);
    EXPECT_GT(use.entries, 0u);
    EXPECT_LT(use.entries, static_cast<std::size_t>(count));
    GraphicsContext::clearScaledImageCache();
}
