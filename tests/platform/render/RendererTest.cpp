#include "platform/render/Renderer.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/PangoTextMeasurer.h"
#include "platform/uikit/View.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>

using namespace ui;
using render::Renderer;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::uint32_t kBlack = 0xff000000u;
constexpr std::uint32_t kRed = 0xffff0000u;
constexpr std::uint32_t kGreen = 0xff00ff00u;
constexpr std::uint32_t kBlue = 0xff0000ffu;
constexpr std::uint32_t kWhite = 0xffffffffu;

std::shared_ptr<View> box(const Rect& frame, const Color& color) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    return v;
}

// A custom view drawing through its hook.
class CrossView : public View {
public:
    using View::View;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override {
        ctx.drawLine({rect.minX(), rect.midY()}, {rect.maxX(), rect.midY()}, Color::greenColor(), 2, LineCap::Butt);
        EXPECT_EQ(GraphicsContext::current(), &ctx);
    }
};

// The window (portrait 768 x 1024) and its landscape root view turned by +pi/2, as the app sets them up.
struct Scene {
    std::shared_ptr<View> window = box({0, 0, 768, 1024}, Color::blackColor());
    std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 1024, 768));
    Scene() {
        root->setBackgroundColor(Color::whiteColor());
        root->setCenter({384, 512});
        root->setTransform(AffineTransform::rotation(kPi / 2));
        window->addSubview(root);
    }
};

double inkIn(const Renderer& r, const Rect& rect, std::uint32_t background) {
    double n = 0;
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            n += r.pixelAt(x, y) != background ? 1 : 0;
        }
    }
    return n;
}

} // namespace

TEST(RendererTest, LandscapePresentationOfThePortraitWindow) {
    Scene s;
    s.root->addSubview(box({0, 0, 100, 50}, Color::redColor()));
    s.root->addSubview(box({924, 718, 100, 50}, Color::blueColor()));
    Renderer r;
    r.setRoot(s.window);
    r.render();
    EXPECT_EQ(r.width(), 1024);
    EXPECT_EQ(r.height(), 768);
    EXPECT_EQ(r.pixelAt(0, 0), kRed);
    EXPECT_EQ(r.pixelAt(99, 49), kRed);
    EXPECT_EQ(r.pixelAt(100, 49), kWhite);
    EXPECT_EQ(r.pixelAt(1023, 767), kBlue);
    EXPECT_EQ(r.pixelAt(923, 767), kWhite);

    // Landscape left turns the other way: the root then carries -pi/2.
    s.root->setTransform(AffineTransform::rotation(-kPi / 2));
    r.setInterfaceOrientation(4);
    r.render();
    EXPECT_EQ(r.pixelAt(0, 0), kRed);
    EXPECT_EQ(r.pixelAt(1023, 767), kBlue);

    // Input maps back through the inverse.
    AffineTransform toSurface = Renderer::presentationTransform(3);
    EXPECT_EQ(toSurface.apply(Point{768, 0}), (Point{0, 0}));
    EXPECT_EQ(toSurface.inverted().apply(Point{1024, 768}), (Point{0, 1024}));
}

TEST(RendererTest, FrameBoundsOriginTransformAndClipping) {
    Scene s;
    // Bounds origin scrolls the children up by 20.
    auto scroller = box({0, 0, 200, 200}, Color::whiteColor());
    scroller->setBounds({0, 20, 200, 200});
    scroller->addSubview(box({0, 20, 50, 50}, Color::redColor())); // shows at 0..50
    s.root->addSubview(scroller);

    // A strip turned -pi/2 with a cell turned back +pi/2.
    auto strip = std::make_shared<View>(Rect(0, 0, 300, 100));
    strip->setCenter({400, 100});
    strip->setTransform(AffineTransform::rotation(-kPi / 2)); // frame: 350..450 x, -50..250 y
    strip->addSubview(box({0, 0, 40, 100}, Color::blueColor()));
    s.root->addSubview(strip);

    // Clipping parent cuts its child; a non-clipping one does not.
    auto clipper = box({500, 0, 50, 50}, Color::whiteColor());
    clipper->setClipsToBounds(true);
    clipper->addSubview(box({0, 0, 100, 20}, Color::greenColor()));
    s.root->addSubview(clipper);
    auto open = box({500, 100, 50, 50}, Color::whiteColor());
    open->addSubview(box({0, 0, 100, 20}, Color::greenColor()));
    s.root->addSubview(open);

    // Hidden views and their children draw nothing.
    auto hidden = box({700, 0, 50, 50}, Color::redColor());
    hidden->setHidden(true);
    s.root->addSubview(hidden);

    Renderer r;
    r.setRoot(s.window);
    r.render();
    EXPECT_EQ(r.pixelAt(10, 10), kRed);
    EXPECT_EQ(r.pixelAt(10, 49), kRed);
    EXPECT_EQ(r.pixelAt(10, 51), kWhite);
    // The strip's first 40 points run bottom-up at the strip's left side: x 350..450, y 210..250.
    EXPECT_EQ(r.pixelAt(400, 230), kBlue);
    EXPECT_EQ(r.pixelAt(400, 200), kWhite);
    EXPECT_EQ(r.pixelAt(351, 249), kBlue);
    EXPECT_EQ(r.pixelAt(545, 10), kGreen);
    EXPECT_EQ(r.pixelAt(570, 10), kWhite);  // clipped
    EXPECT_EQ(r.pixelAt(570, 110), kGreen); // not clipped
    EXPECT_EQ(r.pixelAt(720, 20), kWhite);
}

TEST(RendererTest, AlphaCornersBordersAndContent) {
    Scene s;
    s.root->setBackgroundColor(Color::blackColor());
    auto faded = box({0, 0, 40, 40}, Color::whiteColor());
    faded->setAlpha(0.5);
    faded->addSubview(box({0, 0, 40, 20}, Color::whiteColor())); // the group: overlap not brighter
    s.root->addSubview(faded);

    auto rounded = box({100, 0, 60, 60}, Color::redColor());
    rounded->layer()->setCornerRadius(20);
    rounded->setClipsToBounds(true);
    rounded->addSubview(box({0, 0, 60, 60}, Color::blueColor())); // clipped to the rounded shape
    s.root->addSubview(rounded);

    auto bordered = box({200, 0, 60, 60}, Color::whiteColor());
    bordered->layer()->setBorderWidth(4);
    bordered->layer()->setBorderColor(Color::redColor());
    bordered->addSubview(box({0, 0, 60, 60}, Color::blueColor())); // the border stays on top
    s.root->addSubview(bordered);

    auto cross = std::make_shared<CrossView>(Rect(300, 0, 40, 40));
    s.root->addSubview(cross);

    // A view scaled to nothing draws nothing and does not spoil the views after it.
    auto flat = box({400, 0, 40, 40}, Color::redColor());
    flat->setTransform(AffineTransform::scale(0, 0));
    s.root->addSubview(flat);
    s.root->addSubview(box({450, 0, 10, 10}, Color::greenColor()));

    Renderer r;
    r.setRoot(s.window);
    r.render();
    std::uint32_t a = r.pixelAt(10, 10);
    std::uint32_t b = r.pixelAt(10, 30);
    EXPECT_EQ(a, b);
    EXPECT_NEAR(static_cast<int>(a & 0xff), 128, 1);
    EXPECT_EQ(r.pixelAt(101, 1), kBlack); // the corner is cut
    EXPECT_EQ(r.pixelAt(130, 30), kBlue);
    EXPECT_EQ(r.pixelAt(201, 30), kRed);
    EXPECT_EQ(r.pixelAt(203, 30), kRed);
    EXPECT_EQ(r.pixelAt(205, 30), kBlue);
    EXPECT_EQ(r.pixelAt(258, 58), kRed);
    EXPECT_EQ(r.pixelAt(320, 20), kGreen);
    EXPECT_EQ(r.pixelAt(320, 10), kBlack);
    EXPECT_EQ(r.pixelAt(420, 20), kBlack);
    EXPECT_EQ(r.pixelAt(455, 5), kGreen);
}

TEST(RendererTest, ChineseLabelTextAtChosenPoints) {
    ns::ScopedOverride<TextMeasurer> measurer(std::make_shared<PangoTextMeasurer>());
    Scene s;
    auto label = std::make_shared<Label>(Rect(100, 100, 300, 40));
    label->setText("欢迎使用视频客户端");
    label->setFont(Font::systemFont(20));
    label->setTextColor(Color::redColor());
    label->setTextAlignment(TextAlignment::Center);
    s.root->addSubview(label);

    Renderer r;
    r.setRoot(s.window);
    r.render();
    // Nine ideographs of 20 px: 180 px centred in 300 → x 160..340; one line of 24 centred in 40 → y 108..132.
    EXPECT_GT(inkIn(r, {160, 108, 180, 24}, kWhite), 400);
    EXPECT_EQ(inkIn(r, {100, 100, 58, 40}, kWhite), 0);  // left of the text
    EXPECT_EQ(inkIn(r, {342, 100, 58, 40}, kWhite), 0);  // right of it
    EXPECT_EQ(inkIn(r, {100, 133, 300, 20}, kWhite), 0); // below it
    // The ink is red (antialiased edges mix with white, full red in the strokes).
    bool sawRed = false;
    for (int x = 160; x < 340 && !sawRed; ++x) {
        for (int y = 108; y < 132; ++y) {
            if (r.pixelAt(x, y) == kRed) {
                sawRed = true;
                break;
            }
        }
    }
    EXPECT_TRUE(sawRed);
}

TEST(RendererTest, ShadowsFollowWhatTheViewDraws) {
    ns::ScopedOverride<TextMeasurer> measurer(std::make_shared<PangoTextMeasurer>());
    Scene s;
    auto shade = [](View& v, Size offset, double radius) {
        v.layer()->setShadowColor(Color::blackColor());
        v.layer()->setShadowOpacity(1);
        v.layer()->setShadowOffset(offset);
        v.layer()->setShadowRadius(radius);
    };
    // A title over a picture: clear background, its glyphs cast the shadow.
    auto label = std::make_shared<Label>(Rect(100, 100, 500, 60));
    label->setText("一    一");
    label->setFont(Font::systemFont(40));
    label->setTextColor(Color::blueColor());
    label->setBackgroundColor(Color::clearColor());
    shade(*label, {0, 4}, 1);
    s.root->addSubview(label);
    // An opaque box keeps its box shadow.
    auto solid = box({100, 300, 80, 40}, Color::greenColor());
    shade(*solid, {6, 6}, 0);
    s.root->addSubview(solid);
    // A clear view casts the shadow of its children, one of them reaching out of it.
    auto holder = std::make_shared<View>(Rect(300, 300, 200, 60));
    holder->addSubview(box({0, 0, 40, 40}, Color::greenColor()));
    holder->addSubview(box({180, 0, 40, 40}, Color::greenColor()));
    shade(*holder, {6, 6}, 0);
    s.root->addSubview(holder);

    Renderer r;
    r.setRoot(s.window);
    r.render();

    // Where the two strokes are: strong blue, in two runs of columns.
    Rect strokes[2] = {Rect::null(), Rect::null()};
    int run = -1;
    bool inRun = false;
    for (int x = 100; x < 600; ++x) {
        bool blue = false;
        for (int y = 100; y < 160; ++y) {
            const std::uint32_t p = r.pixelAt(x, y);
            if ((p & 0xff) > 0xc0 && ((p >> 16) & 0xff) < 0x40) {
                blue = true;
                if (!inRun) {
                    ++run;
                    inRun = true;
                }
                if (run < 2) {
                    strokes[run] = strokes[run].unionWith(Rect(x, y, 1, 1));
                }
            }
        }
        inRun = blue;
    }
    ASSERT_EQ(run, 1);
    const Rect& first = strokes[0];
    const Rect& second = strokes[1];
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    ASSERT_GT(second.minX() - first.maxX(), 20);
    auto dark = [&](double x, double y) {
        const std::uint32_t p = r.pixelAt(static_cast<int>(x), static_cast<int>(y));
        return (p & 0xff) < 0x90 && ((p >> 8) & 0xff) < 0x90 && ((p >> 16) & 0xff) < 0x90;
    };
    // Just below each stroke: darkened.
    EXPECT_TRUE(dark(first.midX(), first.maxY() + 2));
    EXPECT_TRUE(dark(second.midX(), second.maxY() + 2));
    // Between the strokes, above them and past the text the picture underneath is untouched.
    const double gap = (first.maxX() + second.minX()) / 2;
    EXPECT_EQ(inkIn(r, {gap - 3, 100, 6, 60}, kWhite), 0);
    EXPECT_EQ(inkIn(r, {100, 100, 500, first.minY() - 100 - 3}, kWhite), 0);
    EXPECT_EQ(inkIn(r, {second.maxX() + 6, 100, 600 - second.maxX() - 6, 70}, kWhite), 0);

    EXPECT_EQ(r.pixelAt(140, 320), kGreen);
    EXPECT_EQ(r.pixelAt(183, 330), kBlack); // right of the box
    EXPECT_EQ(r.pixelAt(140, 343), kBlack); // below it
    EXPECT_EQ(r.pixelAt(183, 303), kWhite); // above where its shadow starts

    EXPECT_EQ(r.pixelAt(343, 320), kBlack);              // right of the first child
    EXPECT_EQ(r.pixelAt(523, 320), kBlack);              // right of the one reaching out of the holder
    EXPECT_EQ(inkIn(r, {350, 300, 125, 60}, kWhite), 0); // the holder's clear rest casts nothing
}

TEST(RendererTest, RedrawsOnlyWhenTheTreeChanged) {
    Scene s;
    auto v = box({0, 0, 10, 10}, Color::redColor());
    s.root->addSubview(v);
    Renderer r;
    r.setRoot(s.window);
    EXPECT_TRUE(r.renderIfNeeded());
    EXPECT_FALSE(r.renderIfNeeded());
    EXPECT_EQ(r.framesDrawn(), 1u);
    v->setBackgroundColor(Color::blueColor());
    EXPECT_TRUE(r.renderIfNeeded());
    EXPECT_EQ(r.pixelAt(5, 5), kBlue);
    EXPECT_FALSE(r.renderIfNeeded());
    r.setInterfaceOrientation(4);
    EXPECT_TRUE(r.renderIfNeeded());
}

TEST(RendererTest, SnapshotAndRenderView) {
    Scene s;
    auto panel = box({10, 10, 30, 20}, Color::greenColor());
    panel->addSubview(box({0, 0, 10, 10}, Color::redColor()));
    s.root->addSubview(panel);
    Renderer r;
    r.setRoot(s.window);
    auto path = std::filesystem::temp_directory_path() / ("qiro-renderer-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(r.snapshot(path.string()));
    auto back = Image::imageWithContentsOfFile(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), (Size{1024, 768}));
    EXPECT_EQ(back->pixelAt(15, 15), kRed);
    EXPECT_EQ(back->pixelAt(35, 25), kGreen);

    auto image = Renderer::renderView(*panel);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{30, 20}));
    EXPECT_EQ(image->pixelAt(5, 5), kRed);
    EXPECT_EQ(image->pixelAt(25, 15), kGreen);
}

TEST(RendererTest, InterpolatesViewAnimationsOnTheLoopClock) {
    ns::ManualClockScope clock;
    Scene s;
    auto v = box({0, 0, 20, 20}, Color::redColor()); // center (10, 10)
    s.root->addSubview(v);
    Renderer r;
    r.setRoot(s.window);
    r.render();
    bool done = false;
    View::animate(
        1.0, 0, ViewAnimationOptionCurveLinear,
        [&] {
            v->setCenter({210, 10});
        },
        [&](bool) { done = true; });
    EXPECT_EQ(v->center(), (Point{210, 10})); // the model holds the final value at once
    EXPECT_TRUE(r.renderIfNeeded());
    EXPECT_EQ(r.pixelAt(5, 5), kRed); // the picture starts where the view was
    clock.advance(0.5);
    EXPECT_TRUE(r.renderIfNeeded());
    EXPECT_EQ(r.pixelAt(5, 5), kWhite);
    EXPECT_EQ(r.pixelAt(105, 5), kRed); // half way
    EXPECT_EQ(r.pixelAt(205, 5), kWhite);
    clock.advance(0.6);
    EXPECT_TRUE(done);
    r.renderIfNeeded();
    EXPECT_EQ(r.pixelAt(205, 5), kRed);
    EXPECT_FALSE(r.renderIfNeeded()); // settled: no more frames
}

TEST(RendererTest, InterpolatesLayerAnimationRecords) {
    ns::ManualClockScope clock;
    Scene s;
    auto v = box({0, 0, 20, 20}, Color::redColor());
    s.root->addSubview(v);
    auto fade = BasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    fade->setDuration(1);
    fade->setTimingFunction(TimingFunction::Linear);
    v->layer()->addAnimation(fade, "fade");
    auto drop = KeyframeAnimation::animationWithKeyPath("transform.translation.y");
    drop->setValues({0.0, 100.0, 0.0});
    drop->setDuration(2);
    drop->setTimingFunction(TimingFunction::Linear);
    auto w = box({100, 0, 20, 20}, Color::blueColor());
    s.root->addSubview(w);
    w->layer()->addAnimation(drop, "drop");

    Renderer r;
    r.setRoot(s.window);
    clock.advance(0.25);
    r.renderIfNeeded();
    std::uint32_t p = r.pixelAt(5, 5);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 191, 2); // a quarter of red over white
    EXPECT_EQ(r.pixelAt(110, 30), kBlue);                   // an eighth of the run: 25 down
    EXPECT_EQ(r.pixelAt(110, 20), kWhite);
    clock.advance(0.75);
    EXPECT_TRUE(r.renderIfNeeded());
    EXPECT_EQ(r.pixelAt(110, 105), kBlue); // at the bottom key frame
    clock.advance(1.5);
    r.renderIfNeeded();
    EXPECT_EQ(r.pixelAt(110, 5), kBlue); // done: the model value shows again
    EXPECT_EQ(r.pixelAt(5, 5), kRed);
}

namespace {

// A picture of two colour halves (left red, right blue), so where and how wide it lands shows.
std::shared_ptr<Image> halves(int w, int h, std::uint32_t left, std::uint32_t right) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            pixels[static_cast<std::size_t>(y) * w + x] = x < w / 2 ? left : right;
        }
    }
    return Image::fromARGB32(w, h, w * 4, reinterpret_cast<const std::uint8_t*>(pixels.data()));
}

} // namespace

TEST(RendererTest, ScaledPicturesFollowTheirViewsFrameAfterFrame) {
    // A poster drawn shrunk (as grids show them) comes from the resampling cache from its second frame on; every
    // change of its view still shows at once.
    GraphicsContext::clearScaledImageCache();
    Scene s;
    auto poster = std::make_shared<ImageView>(Rect(100, 100, 200, 150));
    poster->setImage(halves(400, 300, kRed, kBlue));
    s.root->addSubview(poster);
    Renderer r;
    r.setRoot(s.window);
    for (int frame = 0; frame < 3; ++frame) {
        r.redrawAll(); // an unchanged view is not drawn again otherwise
        EXPECT_EQ(r.pixelAt(150, 175), kRed);
        EXPECT_EQ(r.pixelAt(250, 175), kBlue);
    }
    EXPECT_GT(GraphicsContext::scaledImageCacheUse().entries, 0u);

    // Another picture of the same size in the same place.
    poster->setImage(halves(400, 300, kGreen, kGreen));
    r.render();
    EXPECT_EQ(r.pixelAt(150, 175), kGreen);
    EXPECT_EQ(r.pixelAt(250, 175), kGreen);

    // Moved: nothing stays behind where it was.
    poster->setImage(halves(400, 300, kRed, kBlue));
    r.render();
    r.render();
    poster->setFrame({400, 300, 200, 150});
    r.render();
    EXPECT_EQ(inkIn(r, {100, 100, 200, 150}, kWhite), 0);
    EXPECT_EQ(r.pixelAt(450, 375), kRed);
    EXPECT_EQ(r.pixelAt(550, 375), kBlue);

    // Resized: resampled for the new size, not the cached one stretched.
    poster->setFrame({400, 300, 100, 75});
    r.render();
    r.render();
    EXPECT_EQ(r.pixelAt(420, 330), kRed);
    EXPECT_EQ(r.pixelAt(480, 330), kBlue);
    EXPECT_EQ(inkIn(r, {500, 300, 100, 150}, kWhite), 0);
    EXPECT_EQ(inkIn(r, {400, 375, 100, 75}, kWhite), 0);

    // Hidden, then its picture gone: nothing drawn, and the cache lets its pictures go.
    poster->setHidden(true);
    r.render();
    EXPECT_EQ(inkIn(r, {400, 300, 200, 150}, kWhite), 0);
    poster->removeFromSuperview();
    poster.reset();
    EXPECT_EQ(GraphicsContext::scaledImageCacheUse().entries, 0u);
}

namespace {

// A custom view that counts its drawings and may draw beyond its bounds (a line sticking out to the right).
class CountingView : public View {
public:
    using View::View;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override {
        ++draws;
        ctx.fillRect({rect.minX(), rect.midY() - 2, rect.width() + reach, 4}, ink);
    }
    int draws = 0;
    double reach = 0;
    Color ink = Color::blueColor();
};

std::vector<std::uint32_t> surfacePixels(const Renderer& r) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(r.width()) * r.height());
    for (int y = 0; y < r.height(); ++y) {
        std::memcpy(out.data() + static_cast<std::size_t>(y) * r.width(), r.pixels() + y * r.stride(),
                    static_cast<std::size_t>(r.width()) * 4);
    }
    return out;
}

// Brings a copy of the surface (as a host keeps one in its window texture) up to date from the changed rectangles
// alone; answers how many pixels they cover.
long long copyChanged(Renderer& r, std::vector<std::uint32_t>& copy) {
    long long covered = 0;
    for (const auto& c : r.takeChangedRects()) {
        for (int y = c.y; y < c.y + c.height; ++y) {
            std::memcpy(copy.data() + static_cast<std::size_t>(y) * r.width() + c.x,
                        r.pixels() + y * r.stride() + c.x * 4, static_cast<std::size_t>(c.width) * 4);
        }
        covered += static_cast<long long>(c.width) * c.height;
    }
    return covered;
}

} // namespace

TEST(RendererTest, PartialFramesMatchWholeRedraws) {
    // Each frame after the first redraws only where views changed; after every kind of change the surface must be
    // what drawing the whole tree afresh gives: no trail where a view was, no stale content under a change.
    GraphicsContext::clearScaledImageCache();
    ns::ManualClockScope clock;
    Scene s;
    auto panel = box({40, 40, 400, 300}, Color::greenColor());
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setColor(Color::blackColor());
    spinner->setCenter({600, 450});
    spinner->startAnimating();
    auto mover = box({60, 60, 50, 50}, Color::redColor());
    auto label = std::make_shared<Label>(Rect(60, 150, 80, 30));
    label->setText("短");
    label->setTextColor(Color::blackColor());
    auto poster = std::make_shared<ImageView>(Rect(200, 60, 185, 138));
    poster->setImage(halves(400, 300, kRed, kBlue));
    auto strip = box({40, 400, 300, 100}, Color::whiteColor());
    strip->setClipsToBounds(true);
    auto slide = box({0, 0, 600, 100}, Color::blueColor());
    slide->addSubview(box({280, 20, 40, 40}, Color::redColor()));
    strip->addSubview(slide);
    auto far = std::make_shared<CountingView>(Rect(700, 600, 100, 40));
    auto sticking = std::make_shared<CountingView>(Rect(700, 100, 100, 40));
    s.root->addSubview(panel);
    panel->addSubview(mover);
    panel->addSubview(label);
    panel->addSubview(poster);
    s.root->addSubview(strip);
    s.root->addSubview(far);
    s.root->addSubview(sticking);
    s.root->addSubview(spinner);
    Renderer r;
    r.setRoot(s.window);
    r.render();
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(r.width()) * r.height(), 0);
    EXPECT_EQ(copyChanged(r, copy), static_cast<long long>(r.width()) * r.height()); // the first frame: all of it

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"moved",
         [&] {
             mover->setFrame({300, 250, 50, 50});
         }},
        {"moved out of its parent's box",
         [&] {
             mover->setFrame({380, 280, 120, 120});
         }},
        {"recoloured", [&] { panel->setBackgroundColor(Color::whiteColor()); }},
        {"a shadow following a label's text",
         [&] {
             label->layer()->setShadowOpacity(0.8);
             label->layer()->setShadowRadius(2);
             label->layer()->setShadowOffset({4, 4});
         }},
        {"longer text reaching past its label", [&] { label->setText("很长的一行文字越过了标签的右边"); }},
        {"shorter text", [&] { label->setText("短"); }},
        {"another picture", [&] { poster->setImage(halves(400, 300, kGreen, kRed)); }},
        {"a picture resized",
         [&] {
             poster->setFrame({200, 60, 100, 75});
         }},
        {"content scrolled in a clipping view",
         [&] {
             strip->setBounds({150, 0, 300, 100});
         }},
        {"a group made transparent", [&] { panel->setAlpha(0.5); }},
        {"turned", [&] { mover->setTransform(AffineTransform::rotation(0.3)); }},
        {"hidden", [&] { poster->setHidden(true); }},
        {"shown again", [&] { poster->setHidden(false); }},
        {"raised above its sibling", [&] { panel->bringSubviewToFront(mover.get()); }},
        {"a border and a shadow",
         [&] {
             poster->layer()->setBorderWidth(3);
             poster->layer()->setBorderColor(Color::blackColor());
             poster->layer()->setShadowOpacity(0.8);
             poster->layer()->setShadowRadius(6);
             poster->layer()->setShadowOffset({8, 8});
         }},
        {"a shadow following children that reach out of their parent",
         [&] {
             panel->layer()->setShadowOpacity(0.6);
             panel->layer()->setShadowOffset({-5, 7});
         }},
        {"drawing reaching past its bounds",
         [&] {
             sticking->reach = 60;
             sticking->setNeedsDisplay();
         }},
        {"drawing pulled back",
         [&] {
             sticking->reach = 0;
             sticking->ink = Color::redColor();
             sticking->setNeedsDisplay();
         }},
        {"removed", [&] { mover->removeFromSuperview(); }},
        {"a turning spinner as time passes",
         [&] {
             clock.advance(0.5);
             panel->setBackgroundColor(Color::blueColor());
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const int farDraws = far->draws;
        change.apply();
        r.render();
        Renderer whole;
        whole.setRoot(s.window);
        whole.render();
        EXPECT_TRUE(surfacePixels(r) == surfacePixels(whole));
        // The unchanged view far from every change was not drawn again.
        EXPECT_EQ(far->draws, farDraws + 1); // once by the whole redraw only
        // Copying only what changed gives the same frame.
        EXPECT_LT(copyChanged(r, copy), static_cast<long long>(r.width()) * r.height());
        EXPECT_TRUE(copy == surfacePixels(whole));
    }
    // A frame where nothing changed draws nothing.
    const int before = far->draws;
    r.render();
    EXPECT_EQ(far->draws, before);
    EXPECT_LT(copyChanged(r, copy), 100 * 100); // the turning spinner only
    // Frames drawn without anyone taking their changes add up.
    s.root->addSubview(box({10, 10, 20, 20}, Color::redColor()));
    r.render();
    s.root->addSubview(box({900, 700, 20, 20}, Color::greenColor()));
    r.render();
    copyChanged(r, copy);
    EXPECT_TRUE(copy == surfacePixels(r));
}
