// The movie download button on the manual clock: its state table with the image fall-back, the progress clamp,
// the bar widths and the wobble by width, the pressed look and the delete mode, the drain after a delete, and
// which touches reach the delegate.

#include "Player/code/Detail/NQMovieDownloadButton.h"

#include "Utility/ViewAdditions/NQWobble.h"
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TestDriver.h"
#include "tests/support/TestWindow.h"
#include "ui/NQImageView.h"
#include "ui/NQRatingView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The state table below expects this title colour in states 3 and 4, and the dark grey in states 0
// to 2.
const ui::Color kBlue = ui::Color::rgb255(0, 160, 233);
const ui::Color kDarkGrey = ui::Color::rgb255(57, 57, 57);

// Writes each delegate call into one list, so a single comparison checks which callbacks ran, in
// which order, and that no other did.
class Recorder : public NQMovieDownloadButtonDelegate {
public:
    void movieDetailButtonTouchDown(NQMovieDownloadButton*) override { calls.push_back("tap"); }
    void deleteDownloadedMovieAction(NQMovieDownloadButton*) override { calls.push_back("delete"); }
    // Both states are read at the moment of the call, so "over:2/0" shows that the button had
    // already gone back to state 2 and left delete mode when the delegate was told.
    void deleteDownloadedMovieActionOver(NQMovieDownloadButton* button) override {
        calls.push_back("over:" + std::to_string(button->statusDownload()) + "/" +
                        std::to_string(button->statusDeleteDownload()));
    }
    std::vector<std::string> calls;
};

// Asks the layer for the rotation animation by its key, so the answer does not depend on how far
// the wobble has turned the view.
bool wobbles(const ui::View& view) {
    return view.layer()->animationForKey(NQWobble::kRotationKey) != nullptr;
}

class MovieDownloadButtonTest : public ::testing::Test {
protected:
    // The origin of 10,10 keeps button and window coordinates apart. Each call adds a further
    // button at the same place, over those that earlier rounds of a loop left in the window.
    std::shared_ptr<NQMovieDownloadButton> make(double width, double height) {
        auto button = ns::make<NQMovieDownloadButton>(ui::Rect(10, 10, width, height));
        button->setDelegate(recorder);
        window->addSubview(button);
        return button;
    }
    // "-" stands for no image. An image's name comes back without its extension, as the state
    // table test expects.
    std::string backgroundName(const NQMovieDownloadButton& button) {
        const auto image = button.backgroundImageForState(ui::ControlStateNormal);
        return image ? image->name() : std::string("-");
    }

    // Members are built in this order and destroyed in reverse: the manual clock is in place
    // before the window and outlives it, and the driver needs the window already made.
    ns::ManualClockScope clock;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(MovieDownloadButtonTest, StateTableWithTheNoneImageFallBack) {
    struct Row {
        int state;
        bool enabled;
        ui::Color title;
        bool check;
        bool bar;
        bool keepsDeleteMode;
    };
    const Row rows[] = {
        {0, true, kDarkGrey, false, false, false}, {1, false, kDarkGrey, false, false, false},
        {2, true, kDarkGrey, false, false, false}, {3, true, kBlue, false, true, true},
        {4, true, kBlue, true, false, true},
    };
    auto button = make(90, 36);
    // Index 1 is the only one given a usable image. Index 5 lies outside the table, so its name is
    // dropped and reads back as empty below.
    button->setBgImageNameForDownloadStatus("md_juji_download_disable.png", 1);
    button->setBgImageNameForDownloadStatus("ignored.png", 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        // Every row starts from state 4 in delete mode 2, with the check and the delete mark
        // showing, so a state that has to hide them or end delete mode must do so itself.
        button->setStatusDownload(4);
        button->setStatusDeleteDownload(2);
        button->setStatusDownload(row.state);
        EXPECT_EQ(button->statusDownload(), row.state);
        EXPECT_EQ(button->isEnabled(), row.enabled);
        EXPECT_EQ(button->lblTitle()->textColor(), row.title);
        EXPECT_EQ(!button->imgOkFlag()->isHidden(), row.check);
        EXPECT_EQ(!button->progressView()->isHidden(), row.bar);
        // States 3 and 4 have something to delete and keep mode 2; states 0 to 2 put it back to 0,
        // which hides the mark too.
        EXPECT_EQ(button->statusDeleteDownload(), row.keepsDeleteMode ? 2 : 0);
        EXPECT_EQ(button->imgDelete()->isHidden(), !row.keepsDeleteMode);
        // Only the disabled image was set: every other state falls back to the unset "none" name.
        EXPECT_EQ(backgroundName(*button), row.state == 1 ? "md_juji_download_disable" : "-");
    }
    EXPECT_EQ(button->bgImageNameForDownloadStatus(5), "");

    // A state outside the table is kept and changes nothing else.
    button->setStatusDownload(4);
    button->setStatusDownload(7);
    EXPECT_EQ(button->statusDownload(), 7);
    EXPECT_FALSE(button->imgOkFlag()->isHidden());
}

TEST_F(MovieDownloadButtonTest, ProgressIsClampedAndAFullBarMeansDownloaded) {
    auto button = make(90, 36);
    button->setStatusDownload(3);
    button->setProgressDownloaded(30);
    EXPECT_FLOAT_EQ(button->progressView()->rating(), 30);
    EXPECT_EQ(button->statusDownload(), 3);

    // The value set is kept as it came; only the bar's rating is clamped, here from -5 to 0, and
    // the state stays 3.
    button->setProgressDownloaded(-5);
    EXPECT_EQ(button->progressDownloaded(), -5);
    EXPECT_FLOAT_EQ(button->progressView()->rating(), 0);
    EXPECT_EQ(button->statusDownload(), 3);
    EXPECT_FALSE(button->progressView()->isHidden());

    // 150 is kept as the value while the bar stops at 100. Reaching the full bar moves state 3 to
    // 4, and that change hides the bar and shows the check.
    button->setProgressDownloaded(150);
    EXPECT_EQ(button->progressDownloaded(), 150);
    EXPECT_FLOAT_EQ(button->progressView()->rating(), 100);
    EXPECT_EQ(button->statusDownload(), 4);
    EXPECT_TRUE(button->progressView()->isHidden());
    EXPECT_FALSE(button->imgOkFlag()->isHidden());
}

TEST_F(MovieDownloadButtonTest, LayoutAndWobbleFollowTheWidth) {
    struct Case {
        double width, height, bar;
        bool wobbles;
    };
    // The bar width belongs to the button width: 90 gives 80, 583 gives 550 and 60 gives 56. Only
    // the widest button does not wobble.
    const Case cases[] = {{90, 36, 80, true}, {583, 43, 550, false}, {60, 30, 56, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto button = make(c.width, c.height);
        EXPECT_EQ(button->lblTitle()->frame(), ui::Rect(10, 0, c.width - 20, c.height));
        // The bar is centred and starts 12 above the bottom edge: for 90 by 36 that is x 5, y 24,
        // width 80, height 8.
        EXPECT_EQ(button->progressView()->frame(), ui::Rect((c.width - c.bar) / 2, c.height - 12, c.bar, 8));
        // Both marks share one origin, computed with 27 for the height: for 90 by 36 it is x 61, y
        // 4.5. They differ only in size.
        EXPECT_EQ(button->imgDelete()->frame(), ui::Rect(c.width - 29, (c.height - 27) / 2, 29, 29));
        EXPECT_EQ(button->imgOkFlag()->frame(), ui::Rect(c.width - 29, (c.height - 27) / 2, 27, 27));

        button->setStatusDownload(4);
        button->setStatusDeleteDownload(1);
        // Delete state 1 enlarges each side by 6 points whatever the size, so the two factors
        // differ: 96/90 across and 42/36 down.
        EXPECT_EQ(button->transform(), ui::AffineTransform::scale((c.width + 6) / c.width, (c.height + 6) / c.height));
        EXPECT_FALSE(button->imgDelete()->isHidden());
        button->setStatusDeleteDownload(2);
        EXPECT_EQ(button->transform(), ui::AffineTransform::identity());
        EXPECT_FALSE(wobbles(*button)) << "the wobble starts when the 0.2 s animation completes";
        // 0.25 s passes the end of the 0.2 s animation, whose completion decides by width whether
        // the wobble starts.
        clock.advance(0.25);
        EXPECT_EQ(wobbles(*button), c.wobbles);
        button->setStatusDeleteDownload(0);
        EXPECT_FALSE(wobbles(*button));
        EXPECT_TRUE(button->imgDelete()->isHidden());
    }
}

TEST_F(MovieDownloadButtonTest, PressedLookOutlivesDeleteStateZeroAndALateWobbleNeverStarts) {
    auto button = make(90, 36);
    button->setStatusDownload(3);
    button->setStatusDeleteDownload(1);
    button->setStatusDeleteDownload(0);
    EXPECT_NE(button->transform(), ui::AffineTransform::identity()) << "state 0 does not undo the enlargement";
    EXPECT_TRUE(button->imgDelete()->isHidden());

    // Delete mode left before its animation ended: the button stays still.
    button->setStatusDeleteDownload(2);
    // The clock has not moved since state 2 was set, so its completion arrives with the state
    // already 0 and must not start the wobble.
    button->setStatusDeleteDownload(0);
    clock.advance(0.5);
    EXPECT_FALSE(wobbles(*button));
    EXPECT_EQ(button->statusDeleteDownload(), 0);
}

TEST_F(MovieDownloadButtonTest, DeleteDrainsTheBarOverItsShareOfASecond) {
    struct Case {
        int state;
        int percent;
        double seconds;
    };
    // The drain takes a hundredth of a second per percent: 30 gives 0.3 s and an empty bar 0.0 s.
    // State 4 ignores the percent column and drains from full, 1.0 s.
    const Case cases[] = {{4, 0, 1.0}, {3, 30, 0.3}, {3, 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        recorder->calls.clear();
        auto button = make(90, 36);
        button->setStatusDownload(c.state);
        if (c.state == 3) {
            button->setProgressDownloaded(c.percent);
        }
        button->setStatusDeleteDownload(1);
        button->setStatusDeleteDownload(2);
        clock.advance(0.25);
        button->deleteSucceededAction();
        EXPECT_FALSE(wobbles(*button));
        EXPECT_FALSE(button->progressView()->isHidden()) << "the bar shows while it drains";
        // The rating holds its final 0 at once; the animation only delays the hiding of the bar
        // and the callback.
        EXPECT_FLOAT_EQ(button->progressView()->rating(), 0);
        EXPECT_EQ(button->transform(), ui::AffineTransform::identity());
        if (c.seconds > 0) {
            clock.advance(c.seconds * 0.9);
            EXPECT_TRUE(recorder->calls.empty()) << "still draining";
            EXPECT_EQ(button->statusDownload(), c.state);
        }
        // Together with the 0.9 above this goes 0.02 s past the end: for 0.3 s, 0.27 and then
        // 0.05.
        clock.advance(c.seconds * 0.1 + 0.02);
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"over:2/0"});
        EXPECT_TRUE(button->progressView()->isHidden());
        EXPECT_TRUE(button->imgDelete()->isHidden());
    }
}

TEST_F(MovieDownloadButtonTest, OnlyTheDeleteMarkReachesTheDeleteCallback) {
    auto button = make(90, 36);
    button->lblTitle()->setText("12");
    button->setStatusDownload(4);
    // The check and the title lie inside the button but take no touch for themselves: both taps
    // arrive as the button's own.
    driver.tap(*button->imgOkFlag(), ui::Point{2, 2});
    driver.tap(*button->lblTitle(), ui::Point{5, 5});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"tap", "tap"}));

    recorder->calls.clear();
    button->setStatusDeleteDownload(2);
    clock.advance(0.25);
    NQWobble::stopWobble(*button); // touches land where the frame says
    driver.tap(*button->lblTitle(), ui::Point{5, 5});
    // The point is in the mark's own coordinates, about 81, 19.5 in the button.
    driver.tap(*button->imgDelete(), ui::Point{20, 15});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"tap", "delete"}));

    // The mark hidden again: the same spot is an ordinary tap.
    recorder->calls.clear();
    button->setStatusDeleteDownload(0);
    // 85, 18 in the button falls within the mark's frame, x 61 to 90 and y 4.5 to 33.5, so only
    // its being hidden makes this a plain tap.
    driver.tap(*button, ui::Point{85, 18});
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"tap"});
}

} // namespace
