/*
 * Checks the home page's recommendation card: its line count, its way in and out, what it plays,
 * and its place after a rotation. The fixture launches the app, swaps the navigation manager's
 * movie target for one that records its arguments, and takes the shared card. Cases show the card
 * with a model built by `popinfo()`, step the clock through the animations, press or touch, and
 * compare `played`. Card and targets are shared between cases, so `TearDown()` closes the one and
 * resets the other.
 */
#include "Player/code/AppShell/NQFirstPagePopView.h"

#include "Player/code/Catalogue/PopinfoModel.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"
#include "ui/NQImageView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using appshelltest::AppShellHarness;

std::shared_ptr<PopinfoModel> popinfo(const std::string& pid, const std::string& vid, const std::string& title,
                                      const std::string& picture = "") {
    // Goes through the JSON parser instead of setting fields, so blank ids and titles reach the
    // card the way an answer would bring them.
    auto json = ns::Value::dictionaryOf({{"pid", pid},
                                         {"vid", vid},
                                         {"title", title},
                                         {"subTitle", "一段介绍"},
                                         {"type", "1"},
                                         {"picCollections", ns::Value::dictionaryOf({{"pic400_300", picture}})}});
    return NQJSONModel::modelWithJSON<PopinfoModel>(json);
}

class FirstPagePopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Launched by a push, so the home page keeps its own recommendation away.
        delegate = harness.launch(ns::Value::dictionaryOf(
            {{QiroZazeClientAppDelegate::kRemoteNotificationLaunchKey, ns::Value::dictionaryOf({{"msgid", "1"}})}}));
        // Lets the work scheduled by the launch finish, so that later clock steps move only the
        // card's animations.
        harness.clock.runUntilIdle();
        ViewControllerNavManager::resetTargets();
        // Captures this fixture, so the target must be reset before the fixture is destroyed. Each
        // call becomes "type/album/video/offset/playFrom"; the unnamed text argument is left out.
        ViewControllerNavManager::targets().playMovie = [this](int type, const std::string& albumId,
                                                               const std::string& vid, int offset, const std::string&,
                                                               int playFrom) {
            // The dispatcher opens at the player's default position (-1).
            played.push_back(std::to_string(type) + "/" + albumId + "/" + vid + "/" + std::to_string(offset) + "/" +
                             std::to_string(playFrom));
        };
        card = NQFirstPagePopView::shardedFirstPageView();
    }
    void TearDown() override {
        card->close(false);
        ViewControllerNavManager::resetTargets();
    }
    int blurLayers() const {
        int n = 0;
        for (const auto& v : delegate->window()->rootViewController()->view()->subviews()) {
            // The two blur layers are found by their tags -1 and -2 among the root view's
            // subviews, not on the window that holds the card. Each match adds 1.
            n += v->tag() == -1 || v->tag() == -2;
        }
        return n;
    }

    AppShellHarness harness;
    std::shared_ptr<QiroZazeClientAppDelegate> delegate;
    std::shared_ptr<NQFirstPagePopView> card;
    std::vector<std::string> played;
};

TEST(FirstPagePopLines, DescriptionLinesFollowItsOneLineWidth) {
    const auto width = [](const std::string& t) {
        return ui::TextMeasurer::shared()->sizeOfLine(t, ui::Font::systemFont(15)).width;
    };
    // Grows to the longest run that still measures at most 279 points, so one more character must
    // give the second line. Measuring keeps the case independent of the font's real character
    // widths.
    std::string text = "影";
    while (width(text + "影") <= 279) {
        text += "影";
    }
    EXPECT_EQ(NQFirstPagePopView::descriptionLines(text), 1);
    EXPECT_EQ(NQFirstPagePopView::descriptionLines(text + "影"), 2);
    std::string longer = text + text;
    // 558 is twice 279: from that width on the count is 3, and doubling the text again does not
    // raise it further.
    while (width(longer) < 558) {
        longer += "影";
    }
    EXPECT_EQ(NQFirstPagePopView::descriptionLines(longer), 3);
    EXPECT_EQ(NQFirstPagePopView::descriptionLines(longer + longer), 3);
}

TEST_F(FirstPagePopTest, SlidesDownOverABlurAndWatchNowPlaysByVideoIdWhenTheAlbumIsBlank) {
    // The shared card exists from the fixture on, but it has no superview until it is shown.
    EXPECT_EQ(NQFirstPagePopView::shardedFirstPageViewIfExisted(), card);
    EXPECT_FALSE(card->superview());
    card->showWithPopinfo(popinfo("", "123", "推荐影片"));
    EXPECT_EQ(card->superview(), delegate->window());
    EXPECT_EQ(blurLayers(), 2);
    EXPECT_TRUE(card->viewContent()->isHidden()); // fading in
    harness.clock.advance(0.2);
    EXPECT_FALSE(card->viewContent()->isHidden());
    EXPECT_DOUBLE_EQ(card->viewContent()->frame().origin.y, 0);
    ASSERT_TRUE(card->title());
    EXPECT_EQ(card->title()->text(), "推荐影片");
    EXPECT_DOUBLE_EQ(card->title()->frame().origin.x, 254);
    EXPECT_EQ(card->actionButton()->frame(), ui::Rect(310, 482, 185, 34));
    EXPECT_EQ(card->cancelButton()->tag(), NQFirstPagePopView::kCancelTag);

    card->buttonClick(NQFirstPagePopView::kActionTag);
    harness.clock.runUntilIdle();
    // The album id is blank, so the video id 123 stands in both places: type 1, album 123, video
    // 123, offset -1, playFrom 0.
    EXPECT_EQ(played, std::vector<std::string>{"1/123/123/-1/0"});
    EXPECT_FALSE(card->superview()); // removed at once
    EXPECT_EQ(blurLayers(), 0);
    EXPECT_FALSE(card->popinfoModel());
}

TEST_F(FirstPagePopTest, LookElsewhereSlidesOutThenFadesAndPlaysNothing) {
    card->showWithPopinfo(popinfo("77", "78", "推荐"));
    harness.clock.advance(1);
    card->buttonClick(NQFirstPagePopView::kCancelTag);
    // Closing by this button takes two steps: after 0.5 seconds the card is still attached, after
    // 0.8 both it and the blur are gone.
    harness.clock.advance(0.5);
    EXPECT_TRUE(card->superview()); // slid out, now fading
    harness.clock.advance(0.3);
    EXPECT_FALSE(card->superview());
    EXPECT_EQ(blurLayers(), 0);
    EXPECT_TRUE(played.empty());
}

TEST_F(FirstPagePopTest, BlankTitleShowsNoTextsAndTheDispatcherClosesTheCardBeforeAJump) {
    // A title of spaces counts as blank, and it suppresses the subtitle too, although the model
    // has one.
    card->showWithPopinfo(popinfo("55", "56", "  "));
    harness.clock.advance(1);
    EXPECT_FALSE(card->title());
    EXPECT_FALSE(card->subTitle());
    EXPECT_TRUE(card->iconView()->imageURL().empty());
    // Touching the picture masks it; the end of the touch plays.
    card->NQImageViewTouchBegin(card->iconView().get());
    EXPECT_TRUE(card->viewContent()->viewWithTag(NQFirstPagePopView::kPressMaskTag));
    // A cancelled touch takes the mask away without playing; the single entry in `played` further
    // down confirms it.
    card->NQImageViewTouchCancel(card->iconView().get());
    EXPECT_FALSE(card->viewContent()->viewWithTag(NQFirstPagePopView::kPressMaskTag));
    // The background does nothing.
    card->NQImageViewTouchEnd(card->viewBack().get());
    EXPECT_TRUE(card->superview());
    card->NQImageViewTouchEnd(card->iconView().get());
    harness.clock.runUntilIdle();
    // Here the album id is present, so 55 is passed on instead of being replaced by the video id
    // 56.
    EXPECT_EQ(played, std::vector<std::string>{"1/55/56/-1/0"});
    EXPECT_FALSE(card->superview());
    // A precautionary close without a showing changes nothing.
    card->close(false);
    EXPECT_EQ(blurLayers(), 0);
}

// The device turns while the card is up: the root tab bar lays the pop-up out for the new orientation, so it
// still covers the screen and the card keeps its place as the user sees it.
TEST_F(FirstPagePopTest, RotatingKeepsTheCardInPlaceOverTheNewOrientation) {
    // A device of its own keeps the orientation set below from reaching other cases.
    ns::ScopedOverride<ui::Device> device{std::make_shared<ui::Device>()};
    device->beginGeneratingDeviceOrientationNotifications();
    card->showWithPopinfo(popinfo("100001", "200001", "春潮往事"));
    harness.clock.advance(1.0);
    const auto window = delegate->window();
    const auto root = window->rootViewController()->view();
    // The card hangs in the window, so its rectangle is converted to the root view, which turns
    // with the interface. That gives the place as the user sees it.
    const auto asSeen = [&] {
        return card->viewContent()->convertRectToView(card->viewContent()->bounds(), root.get());
    };
    const ui::Rect seen = asSeen();
    // Centred across 1024 points: 230 + 564 + 230.
    EXPECT_EQ(seen, (ui::Rect{230, 0, 564, 560}));

    struct Turn {
        ui::DeviceOrientation device;
        int interface;
    };
    // Device and interface names are mirrored, as in UIKit: turning the device to landscape right
    // gives interface orientation 4, landscape left gives 3. The second turn starts from the
    // first, a half turn away.
    for (const Turn& turn :
         {Turn{ui::DeviceOrientation::LandscapeRight, 4}, Turn{ui::DeviceOrientation::LandscapeLeft, 3}}) {
        SCOPED_TRACE(turn.interface);
        ui::Device::shared()->setOrientation(turn.device);
        harness.clock.advance(0.5);
        // Stops the case if the interface did not turn, since an unchanged place would then prove
        // nothing.
        ASSERT_EQ(static_cast<int>(ui::Application::shared()->statusBarOrientation()), turn.interface);
        EXPECT_EQ(card->lastOrientation(), turn.interface);
        EXPECT_EQ(card->frame(), window->bounds());
        EXPECT_EQ(asSeen(), seen);
    }
}

} // namespace
