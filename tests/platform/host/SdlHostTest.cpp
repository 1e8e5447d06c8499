#include "platform/host/SdlHost.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/host/WindowInput.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "tests/platform/host/XWindowPlace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Each test opens and closes SDL's video, and under X each close unloads the GL driver (Mesa's software
// rasterizer), whose globals are all that point at what it allocated at start: unloaded, those blocks read as leaks
// with no library to name. Libraries stay loaded to the end here, as in the app, which keeps its window, so the leak
// checker sees what the driver still holds and names any library that really leaks.
extern "C" int dlclose(void*) {
    return 0;
}

namespace {

// SDL keycodes of the keys used (stable values of SDL 2).
constexpr int kReturn = '\r';
constexpr int kBackspace = '\b';
constexpr int kSpace = ' ';
constexpr int kQ = 'q';
constexpr int kRight = (1 << 30) | 79;
constexpr int kF11 = (1 << 30) | 68;
constexpr int kF9 = (1 << 30) | 66;
constexpr int kCtrl = 0x0040; // left Ctrl

class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER")) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        window = std::make_shared<ui::Window>();
        auto root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        field = std::make_shared<ui::TextField>(ui::Rect{100, 100, 300, 40});
        field->setBorderStyle(ui::TextBorderStyle::Line);
        root->view()->setBackgroundColor(ui::Color::whiteColor());
        root->view()->addSubview(field);
        std::string error;
        if (!host.open(&error)) {
            GTEST_SKIP() << "no SDL video: " << error;
        }
    }
    void TearDown() override { ui::Responder::clearFirstResponder(); }

    ns::ManualClockScope clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextField> field;
    host::SdlHost host;
};

TEST_F(SdlHostTest, ClicksTextAndKeysReachTheTree) {
    // The root view is landscape; (250, 120) of the 1024 x 768 window is inside the field.
    ASSERT_TRUE(host::SdlHost::pushMouseButton(250, 120, true));
    ASSERT_TRUE(host::SdlHost::pushMouseButton(250, 120, false));
    EXPECT_TRUE(host.pumpEvents());
    EXPECT_TRUE(field->isFirstResponder());
    host::SdlHost::pushEditing("zhong");
    host.pumpEvents();
    EXPECT_EQ(field->markedText(), "zhong");
    host::SdlHost::pushText("中文");
    host::SdlHost::pushKey(kBackspace);
    host.pumpEvents();
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->text(), "中");
    int exits = 0;
    field->addTarget(
        this, [&](ui::Control*, const ui::Event*) { ++exits; }, ui::ControlEventEditingDidEndOnExit);
    host::SdlHost::pushKey(kReturn);
    host.pumpEvents();
    EXPECT_EQ(exits, 1);
    host::SdlHost::pushQuit();
    EXPECT_FALSE(host.pumpEvents());
}

TEST_F(SdlHostTest, TheWaitingWindowRunsWorkPostedFromAnotherThreadAndEndsAtQuit) {
    // Nothing comes due for an hour, so the loop sleeps on the window's events; the worker's task still runs, and
    // the quit it asks for ends the run.
    auto far = ns::Timer::scheduled(3600, false, [] {});
    bool ran = false;
    std::thread worker([&] {
        ns::RunLoop::main().post([&] {
            ran = true;
            host::SdlHost::pushQuit();
        });
    });
    EXPECT_EQ(host.run(), 0);
    worker.join();
    EXPECT_TRUE(ran);
    far->invalidate();
}

// The desktop player's keys: space and the arrows reach the app's key handler unless an editor has the keyboard
// (a typed space is text there); F11 puts the window over the screen and back; Ctrl+Q quits, a plain q does not.
TEST_F(SdlHostTest, PlayerKeysFullScreenAndQuit) {
    std::vector<ui::Key> handled;
    host::setKeyHandler([&](ui::Key key) {
        handled.push_back(key);
        return true;
    });
    field->becomeFirstResponder();
    host::SdlHost::pushKey(kSpace);
    host::SdlHost::pushText(" ");
    host.pumpEvents();
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(field->text(), " ");
    field->resignFirstResponder();
    host::SdlHost::pushKey(kSpace);
    host::SdlHost::pushKey(kRight);
    host.pumpEvents();
    EXPECT_EQ(handled, (std::vector<ui::Key>{ui::Key::Space, ui::Key::Right}));

    host::SdlHost::pushKey(kF11);
    host.pumpEvents();
    EXPECT_TRUE(host.isFullScreen());
    host::SdlHost::pushKey(kF11);
    host.pumpEvents();
    EXPECT_FALSE(host.isFullScreen());

    host::SdlHost::pushKey(kQ);
    EXPECT_TRUE(host.pumpEvents());
    host::SdlHost::pushKey(kQ, kCtrl);
    EXPECT_FALSE(host.pumpEvents());
    host::setKeyHandler(nullptr);
}

// Counts the shakes that reach it.
class ShakeCounter : public ui::Window {
public:
    void motionEnded(ui::EventSubtype motion, const ui::Event*) override {
        shakes += motion == ui::EventSubtype::MotionShake ? 1 : 0;
    }
    int shakes = 0;
};

// F9 is the tablet shaken: the window takes the shake (the app's window starts the shake share with it), also while
// an editor has the keyboard, as a shaken tablet would; no other key shakes.
TEST_F(SdlHostTest, F9ShakesTheTablet) {
    auto shaken = std::make_shared<ShakeCounter>();
    shaken->setRootViewController(std::make_shared<ui::ViewController>());
    shaken->makeKeyAndVisible();
    host::SdlHost::pushKey(kQ);
    host::SdlHost::pushKey(kF11);
    host::SdlHost::pushKey(kF11);
    host.pumpEvents();
    EXPECT_EQ(shaken->shakes, 0);
    host::SdlHost::pushKey(kF9);
    host.pumpEvents();
    EXPECT_EQ(shaken->shakes, 1);
    auto editor = std::make_shared<ui::TextField>(ui::Rect{100, 100, 300, 40});
    shaken->rootViewController()->view()->addSubview(editor);
    editor->becomeFirstResponder();
    host::SdlHost::pushKey(kF9);
    host.pumpEvents();
    EXPECT_EQ(shaken->shakes, 2);
    EXPECT_EQ(editor->text(), "");
    window->makeKeyAndVisible();
}

// Records the fingers of each touch phase it receives.
class FingerCounter : public ui::View {
public:
    using View::View;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event*) override { began += int(touches.count()); }
    void touchesMoved(const ui::TouchSet& touches, const ui::Event*) override {
        for (const auto& touch : touches) {
            lastX.push_back(touch->locationInView(nullptr).x);
        }
    }
    void touchesEnded(const ui::TouchSet& touches, const ui::Event*) override { ended += int(touches.count()); }
    int began = 0;
    int ended = 0;
    std::vector<double> lastX;
};

// A mouse has one pointer: a right-button drag is two fingers side by side moving together (the player's
// two-finger swipes); the left button stays one finger.
TEST_F(SdlHostTest, ARightButtonDragIsTwoFingers) {
    auto pad = std::make_shared<FingerCounter>(ui::Rect{0, 0, 1024, 768});
    pad->setMultipleTouchEnabled(true);
    window->rootViewController()->view()->addSubview(pad);
    ASSERT_TRUE(host::SdlHost::pushMouseButton(500, 500, true, 1, true));
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(host::SdlHost::pushMouseMotion(500, 500 - 40 * step));
    }
    ASSERT_TRUE(host::SdlHost::pushMouseButton(500, 340, false, 1, true));
    host.pumpEvents();
    EXPECT_EQ(pad->began, 2);
    EXPECT_EQ(pad->ended, 2);
    EXPECT_EQ(pad->lastX.size(), 8u);
    ASSERT_TRUE(host::SdlHost::pushMouseButton(300, 300, true));
    ASSERT_TRUE(host::SdlHost::pushMouseButton(300, 300, false));
    host.pumpEvents();
    EXPECT_EQ(pad->began, 3);
    EXPECT_EQ(pad->ended, 3);
}

// F11 twice gives the window its size back and the stage shows whole at scale 1 again, also where no window
// manager restores the window (Xvfb alone).
TEST_F(SdlHostTest, F11TwiceGivesTheWindowItsSizeBack) {
    ASSERT_TRUE(host.present(true));
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(host.readBack(shown)) << "the stage at scale 1 in the window as opened";
    for (int press = 0; press < 2; ++press) {
        host::SdlHost::pushKey(kF11);
        for (int round = 0; round < 20; ++round) { // the display's answers come as events
            host.pumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        host.present(true);
    }
    EXPECT_FALSE(host.isFullScreen());
    EXPECT_EQ(host.stage().scale, 1);
    EXPECT_TRUE(host.readBack(shown)) << "the stage whole, not fitted to the screen's size";
}

// On an X display without a window manager (Xvfb alone) F11 puts the window itself over the screen, so the stage
// fitted to the screen's size is what the screen shows, not its top left part; F11 again gives the window its
// size and place back.
TEST_F(SdlHostTest, F11WithoutAWindowManagerCoversTheScreen) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "x11") {
        GTEST_SKIP() << "needs an X display without a window manager (tests/scripts/under_xvfb.sh)";
    }
    const XServerView server;
    ASSERT_TRUE(server.isOpen());
    const XWindowPlace screen = server.screen();
    // Pumps the host's events until the server has the window where it should be (a generous limit).
    const auto settlesAt = [&](const XWindowPlace& expected) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            host.pumpEvents();
            if (server.placeOf("qiro") == expected) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ASSERT_TRUE(host.present(true));
    const auto opened = server.placeOf("qiro");
    ASSERT_TRUE(opened);
    ASSERT_NE(*opened, screen);

    host::SdlHost::pushKey(kF11);
    EXPECT_TRUE(settlesAt(screen)) << "the window kept its size while SDL drew for the screen's";
    EXPECT_TRUE(host.isFullScreen());
    host.present(true);
    EXPECT_EQ(host.stage().rect, host::StageFit::fit(screen.width, screen.height, 0).rect);

    host::SdlHost::pushKey(kF11);
    EXPECT_TRUE(settlesAt(*opened));
    EXPECT_FALSE(host.isFullScreen());
    host.present(true);
    EXPECT_EQ(host.stage().scale, 1);
}

TEST_F(SdlHostTest, PresentsTheRenderersPixelsAndOnlyWhenChanged) {
    field->setText("你好");
    EXPECT_TRUE(host.present());
    EXPECT_FALSE(host.present()); // nothing changed
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(host.readBack(shown));
    render::Renderer headless;
    headless.setRoot(window);
    headless.render();
    int differing = 0;
    for (int y = 0; y < render::Renderer::kHeight; y += 3) {
        for (int x = 0; x < render::Renderer::kWidth; x += 3) {
            if ((shown[static_cast<std::size_t>(y) * render::Renderer::kWidth + x] | 0xFF000000u) !=
                (headless.pixelAt(x, y) | 0xFF000000u)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(SdlHostTest, TheWindowShowsEachFrameWholeThoughOnlyChangesAreUploaded) {
    auto mover = std::make_shared<ui::View>(ui::Rect{20, 300, 60, 60});
    mover->setBackgroundColor(ui::Color::redColor());
    window->rootViewController()->view()->addSubview(mover);
    ASSERT_TRUE(host.present(true));
    auto shownIsFrame = [&] {
        std::vector<std::uint32_t> shown;
        if (!host.readBack(shown)) {
            return false;
        }
        auto& frame = host.renderer();
        for (int y = 0; y < render::Renderer::kHeight; ++y) {
            for (int x = 0; x < render::Renderer::kWidth; ++x) {
                if ((shown[static_cast<std::size_t>(y) * render::Renderer::kWidth + x] | 0xFF000000u) !=
                    (frame.pixelAt(x, y) | 0xFF000000u)) {
                    return false;
                }
            }
        }
        return true;
    };
    EXPECT_TRUE(shownIsFrame());
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        mover->setFrame({20.0 + 150 * step, 300.0 - 40 * step, 60, 60}); // each frame leaves a trail to clear
        field->setText(std::string(static_cast<std::size_t>(step), 'x'));
        ASSERT_TRUE(host.present());
        EXPECT_TRUE(shownIsFrame());
    }
    // A frame drawn outside present (a snapshot) still reaches the window at the next present.
    mover->setHidden(true);
    host.renderer().render();
    EXPECT_TRUE(host.present());
    EXPECT_TRUE(shownIsFrame());
    EXPECT_FALSE(host.present());
}

TEST(SdlHostScaleTest, AForcedScaleTheDisplayCannotHoldFitsTheStageToTheWindow) {
    if (!std::getenv("SDL_VIDEODRIVER")) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    ns::ManualClockScope clock;
    std::vector<std::string> warnings;
    ns::log::setSink([&](ns::log::Level level, const std::string& line) {
        if (level == ns::log::Level::Warning) {
            warnings.push_back(line);
        }
    });
    struct Case {
        double scale;
        bool fits; // on the dummy driver's 1024 x 768 display or Xvfb's 1280 x 1024 screen
    };
    for (const Case& c : {Case{1, true}, Case{8, false}}) {
        SCOPED_TRACE(c.scale);
        warnings.clear();
        host::SdlHost host;
        host.setScale(c.scale);
        std::string error;
        if (!host.open(&error)) {
            ns::log::setSink(nullptr);
            GTEST_SKIP() << "no SDL video: " << error;
        }
        ASSERT_TRUE(host.present(true));
        const host::StageFit& stage = host.stage();
        // The whole stage is in the window.
        EXPECT_GE(stage.rect.origin.x, 0);
        EXPECT_GE(stage.rect.origin.y, 0);
        if (c.fits) {
            EXPECT_EQ(stage.scale, c.scale);
            EXPECT_TRUE(warnings.empty());
        } else {
            EXPECT_LT(stage.scale, c.scale);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("does not fit the display"), std::string::npos);
        }
    }
    ns::log::setSink(nullptr);
}

} // namespace
