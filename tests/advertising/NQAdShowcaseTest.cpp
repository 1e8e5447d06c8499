// The car showcase and the car ad, presented from the root controller of a headless app and driven by touches:
// two-finger swipes between the four pages and past their ends, the finger turning the car, colour samples and
// interior parts dragged onto the car and the picture that follows the finger's height. With QIRO_SNAPSHOT_DIR
// set every page is drawn there (ad-showcase-1-turn.png, -2-colours, -3-interior, -4-wheel).

#include "Utility/GlobalInterface.h"
#include "advertising/NQAdCarView.h"
#include "advertising/NQAdCarViewController.h"
#include "advertising/NQAdRotateView.h"
#include "advertising/NQAdSequenceViewController.h"
#include "advertising/NQDragView.h"
#include "platform/foundation/Object.h"
#include "platform/media/AudioPlayer.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageSequenceView.h"
#include "tests/support/Snapshot.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::string shown(const ui::ImageView& view) {
    return view.image() ? view.image()->name() : "(none)";
}

class NQAdShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        NQAdSequenceViewController::setTabBarHider([this](bool hide) { hidden.push_back(hide); });
    }
    void TearDown() override { NQAdSequenceViewController::setTabBarHider(nullptr); }

    void present(const std::shared_ptr<ui::ViewController>& page) {
        GlobalInterface::QiroPresentModalViewControllerPopViewControlAnimated(app.root, page, false);
        app.driver.wait(0.5);
    }
    // Two fingers across the middle of the screen, as the user sees it.
    void swipe(bool left) {
        const double from = left ? 700 : 300;
        app.driver.twoFingerSwipe(app.screen(from, 384), app.screen(left ? from - 300 : from + 300, 384));
        app.driver.wait(0.5);
    }
    std::vector<double> pageXs() const {
        std::vector<double> xs;
        for (const ui::View* page :
             std::initializer_list<const ui::View*>{showcase->imageSquence().get(), showcase->colorView().get(),
                                                    showcase->innerView().get(), showcase->rotateView().get()}) {
            xs.push_back(page->frame().origin.x);
        }
        return xs;
    }
    // One finger along `path` (screen points, 10 moves between two points), held at its end while `during` looks,
    // then lifted.
    void drag(const std::vector<ui::Point>& path, const std::function<void()>& during = nullptr) {
        app.driver.touchDown(app.screen(path.front().x, path.front().y));
        for (std::size_t leg = 1; leg < path.size(); ++leg) {
            const ui::Point from = path[leg - 1];
            const ui::Point to = path[leg];
            for (int i = 1; i <= 10; ++i) {
                app.driver.wait(ui::TestDriver::kStepInterval);
                const double t = i / 10.0;
                app.driver.touchMove(app.screen(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            }
        }
        if (during) {
            during();
        }
        app.driver.touchUp(app.screen(path.back().x, path.back().y));
        app.driver.wait(0.5);
    }
    void drag(ui::Point from, ui::Point to, const std::function<void()>& during = nullptr) {
        drag(std::vector<ui::Point>{from, to}, during);
    }

    PopUpHarness app;
    std::vector<bool> hidden; // the tab bar hider's calls
    std::shared_ptr<NQAdSequenceViewController> showcase = ns::make<NQAdSequenceViewController>();
};

TEST_F(NQAdShowcaseTest, TwoFingerSwipesTurnThePagesAndCloseTheShowcasePastEitherEnd) {
    present(showcase);
    ASSERT_EQ(app.root->presentedViewController(), showcase);
    EXPECT_EQ(hidden, (std::vector<bool>{true, true})); // on loading and on appearing
    ASSERT_TRUE(showcase->autdioPlayer());
    EXPECT_TRUE(showcase->autdioPlayer()->isPlaying());
    EXPECT_EQ(showcase->autdioPlayer()->numberOfLoops(), -1);
    EXPECT_EQ(pageXs(), (std::vector<double>{0, 1024, 2048, 3072}));
    testsupport::snapshotWindow(app.window, "ad-showcase-1-turn.png");

    const std::vector<double> rows[] = {
        {-1024, 0, 1024, 2048},
        {-1024, -1024, 0, 1024},
        {-1024, -1024, -1024, 0},
    };
    for (int direction = 1; direction <= 3; ++direction) {
        swipe(true);
        EXPECT_EQ(showcase->direction(), direction);
        EXPECT_EQ(pageXs(), rows[direction - 1]) << direction;
    }
    swipe(false); // back to page 3, then on to page 4 again
    EXPECT_EQ(pageXs(), rows[1]);
    swipe(true);
    EXPECT_EQ(app.root->presentedViewController(), showcase);

    swipe(true); // past the last page
    EXPECT_EQ(app.root->presentedViewController(), nullptr);
    EXPECT_EQ(hidden, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(showcase->autdioPlayer()->isPlaying());

    // Opened again it starts on the page it was left on.
    present(showcase);
    ASSERT_EQ(app.root->presentedViewController(), showcase);
    EXPECT_EQ(showcase->direction(), 3);
    EXPECT_TRUE(showcase->autdioPlayer()->isPlaying());
    swipe(false);
    EXPECT_EQ(pageXs(), rows[1]);

    swipe(false);
    swipe(false);
    EXPECT_EQ(pageXs(), (std::vector<double>{0, 1024, 2048, 3072}));
    swipe(false); // before the first page
    EXPECT_EQ(app.root->presentedViewController(), nullptr);
    EXPECT_EQ(showcase->direction(), 0);
    EXPECT_FALSE(showcase->autdioPlayer()->isPlaying());
}

TEST_F(NQAdShowcaseTest, TheFingerTurnsTheCarOnTheFirstPage) {
    present(showcase);
    const auto& car = *showcase->imageSquence();
    EXPECT_EQ(shown(car), "adcar0");
    EXPECT_EQ(car.numberOfImages(), 9);
    // Every step of travel to the right shows the next picture; the series wraps round.
    drag({100, 400}, {100 + 4 * car.stepDistance() + 5, 400});
    EXPECT_EQ(shown(car), "adcar4");
    drag({900, 400}, {900 - 6 * car.stepDistance() - 5, 400});
    EXPECT_EQ(shown(car), "adcar7");
    EXPECT_EQ(showcase->direction(), 0); // one finger turns no page
}

TEST_F(NQAdShowcaseTest, PartsDraggedOntoTheCarChangeItsPictureAndSlideBack) {
    present(showcase);
    swipe(true);
    const auto colours = showcase->colorView();
    ASSERT_EQ(colours->frame().origin.x, 0);
    EXPECT_EQ(shown(*colours->adImageView()), "adcar_color1");
    testsupport::snapshotWindow(app.window, "ad-showcase-2-colours.png");

    struct Case {
        const char* what;
        int part;                   // index of the part
        std::vector<ui::Point> via; // where the finger goes after the part's centre, page points
        std::string car;            // the car picture afterwards
        bool overTarget;            // while held at the last point
        double alpha;               // then: faded on pick-up, more over the car (leaving the car keeps that)
    } cases[] = {
        {"the third sample onto the car", 2, {{512, 300}}, "adcar_color3", true, 0.6},
        {"a sample let go under the car changes nothing", 5, {{700, 500}}, "adcar_color3", false, 0.7},
        // Round the car to the frame (58, 140, 64, 70), which meets the area from (112, 200) by exactly 10 x 10.
        {"an overlap of exactly 10 points changes nothing",
         0,
         {{20, 603}, {20, 100}, {90, 100}, {90, 175}},
         "adcar_color3",
         false,
         0.7},
        {"a sample that left the car stays faded and changes nothing",
         1,
         {{400, 300}, {400, 500}},
         "adcar_color3",
         false,
         0.6},
        {"the eighth sample onto the car", 7, {{300, 250}}, "adcar_color8", true, 0.6},
    };
    for (const auto& c : cases) {
        const auto part = colours->partAt(c.part);
        ASSERT_TRUE(part) << c.what;
        const ui::Point home = part->center();
        std::vector<ui::Point> path{home};
        path.insert(path.end(), c.via.begin(), c.via.end());
        drag(path, [&] {
            EXPECT_EQ(part->center(), path.back()) << c.what;
            EXPECT_EQ(part->isOverTarget(), c.overTarget) << c.what;
            EXPECT_DOUBLE_EQ(part->transform().a, c.overTarget ? 1.3 : 1) << c.what;
            EXPECT_DOUBLE_EQ(part->alpha(), c.alpha) << c.what;
        });
        EXPECT_EQ(shown(*colours->adImageView()), c.car) << c.what;
        EXPECT_EQ(part->center(), home) << c.what;
        EXPECT_FALSE(part->isOverTarget()) << c.what;
        EXPECT_DOUBLE_EQ(part->transform().a, 1) << c.what;
        EXPECT_DOUBLE_EQ(part->alpha(), 1) << c.what;
    }

    swipe(true);
    const auto interior = showcase->innerView();
    ASSERT_EQ(interior->frame().origin.x, 0);
    EXPECT_EQ(interior->adNumber(), 5);
    EXPECT_FALSE(interior->partAt(5));
    EXPECT_EQ(interior->partAt(4)->frame(), ui::Rect(787, 640, 130, 45));
    drag(interior->partAt(1)->center(), {500, 420});
    EXPECT_EQ(shown(*interior->adImageView()), "adcar_inner2");
    EXPECT_EQ(shown(*colours->adImageView()), "adcar_color8"); // the other page keeps its car
    testsupport::snapshotWindow(app.window, "ad-showcase-3-interior.png");
}

TEST_F(NQAdShowcaseTest, TheLastPageFollowsTheFingersHeight) {
    present(showcase);
    for (int i = 0; i < 3; ++i) {
        swipe(true);
    }
    const auto wheel = showcase->rotateView();
    ASSERT_EQ(wheel->frame().origin.x, 0);
    EXPECT_EQ(shown(*wheel), "1_1");
    struct Case {
        double y;
        std::string picture;
    } cases[] = {{53, "1_1"}, {54, "1_2"}, {53.9, "1_1"}, {400, "1_8"}, {767, "1_15"}};
    for (const auto& c : cases) {
        drag({512, 10}, {512, c.y});
        EXPECT_EQ(shown(*wheel), c.picture) << c.y;
    }
    testsupport::snapshotWindow(app.window, "ad-showcase-4-wheel.png");
    // Beyond the view's edges the first and the last picture stay.
    EXPECT_EQ(NQAdRotateView::pictureNumberAt(-20), 1);
    EXPECT_EQ(NQAdRotateView::pictureNumberAt(900), 15);
    EXPECT_EQ(showcase->direction(), 3);
}

TEST_F(NQAdShowcaseTest, TheCarAdClosesOnATwoFingerSwipeToTheRight) {
    auto carAd = ns::make<NQAdCarViewController>();
    EXPECT_EQ(carAd->view()->bounds().size, ui::Size(3072, 768));
    present(carAd);
    ASSERT_EQ(app.root->presentedViewController(), carAd);
    EXPECT_EQ(carAd->adImageView()->frame(), ui::Rect(0, 0, 1024, 748));
    EXPECT_EQ(carAd->adImageView()->image(), nullptr);
    EXPECT_TRUE(hidden.empty()); // the car ad leaves the tab bar alone

    // Its drag feedback is the showcase's.
    auto part = std::make_shared<NQDragView>(ui::Rect(100, 600, 64, 70), "color2.png", ui::Rect(112, 200, 800, 200));
    part->setDelegate(ns::weakSelf<NQDragViewDelegate>(carAd.get()));
    carAd->view()->addSubview(part);
    drag({132, 635}, {400, 300}, [&] { EXPECT_DOUBLE_EQ(part->transform().a, 1.3); });
    EXPECT_EQ(part->center(), ui::Point(132, 635));
    EXPECT_EQ(carAd->adImageView()->image(), nullptr);

    swipe(true);
    EXPECT_EQ(app.root->presentedViewController(), carAd);
    swipe(false);
    EXPECT_EQ(app.root->presentedViewController(), nullptr);
}

} // namespace
