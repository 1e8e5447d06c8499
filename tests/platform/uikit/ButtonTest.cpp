/*
 * Exercises a button from its per-state values through to what appears on screen. Tests store
 * titles, colours and pictures by control state, change the state or touch the button, then read
 * the outcome from the getters and from the button's own label and image view. Frames are mostly
 * read with no layout call in between, so the button must have placed its subviews by the time
 * they are read. The expected positions are exact numbers that depend on the fixture's fixed text
 * measurer.
 */
#include "platform/uikit/Button.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class ButtonTest : public ::testing::Test {
protected:
    ns::ManualClockScope clock;
    // Replaces the shared text measurer while a test runs, so title sizes don't depend on
    // installed fonts. The sizes expected below imply a full font size of width per Chinese
    // character, half of that per Latin letter, and a height of 1.2 times the font size.
    ns::ScopedOverride<TextMeasurer> measurer{std::make_shared<FixedTextMeasurer>()};
};

// Each call makes a new image, so the pointer comparisons in the tests tell two boxes apart even
// when their sizes match.
std::shared_ptr<Image> box(double w, double h) {
    return Image::imageWithColor(Color::redColor(), {w, h});
}

} // namespace

TEST_F(ButtonTest, PerStateValuesFallBackToNormal) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    auto normalImage = box(10, 10);
    auto selectedImage = box(12, 12);
    button->setTitleForState("播放", ControlStateNormal);
    button->setTitleForState("暂停", ControlStateSelected);
    // Highlighted gets a colour but no title or image, so its row below shows that each kind of
    // value falls back to normal separately.
    button->setTitleColorForState(Color::blueColor(), ControlStateHighlighted);
    button->setImageForState(normalImage, ControlStateNormal);
    button->setImageForState(selectedImage, ControlStateSelected);

    struct Case {
        unsigned state;
        const char* title;
        Color color;
        std::shared_ptr<Image> image;
    } cases[] = {
        {ControlStateNormal, "播放", Color::whiteColor(), normalImage},
        {ControlStateHighlighted, "播放", Color::blueColor(), normalImage},
        {ControlStateSelected, "暂停", Color::whiteColor(), selectedImage},
        // A combination nobody set falls back to normal, not to one of its bits.
        {ControlStateSelected | ControlStateHighlighted, "播放", Color::whiteColor(), normalImage},
        {ControlStateDisabled, "播放", Color::whiteColor(), normalImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The "?" stands in for a missing title, so an absent value fails as a plain mismatch.
        EXPECT_EQ(button->titleForState(c.state).value_or("?"), c.title);
        EXPECT_EQ(button->titleColorForState(c.state), c.color);
        EXPECT_EQ(button->imageForState(c.state), c.image);
        EXPECT_EQ(button->backgroundImageForState(c.state), nullptr);
    }

    // Setting nullopt removes the entry instead of storing an empty title: selected shows the
    // normal title again. Once normal is removed too there is nothing left to fall back to, and
    // the getter returns no value.
    button->setTitleForState(std::nullopt, ControlStateSelected);
    EXPECT_EQ(button->titleForState(ControlStateSelected).value_or("?"), "播放");
    button->setTitleForState(std::nullopt, ControlStateNormal);
    EXPECT_FALSE(button->titleForState(ControlStateNormal).has_value());
}

TEST_F(ButtonTest, CurrentValuesFollowTheState) {
    auto button = std::make_shared<Button>(Rect(0, 0, 100, 40));
    auto background = box(4, 4);
    auto disabledBackground = box(5, 5);
    button->setTitleForState("开", ControlStateNormal);
    button->setTitleForState("关", ControlStateSelected);
    button->setBackgroundImageForState(background, ControlStateNormal);
    button->setBackgroundImageForState(disabledBackground, ControlStateDisabled);

    EXPECT_EQ(button->currentTitle(), "开");
    EXPECT_EQ(button->titleLabel()->text(), "开");
    button->setSelected(true);
    EXPECT_EQ(button->state(), ControlStateSelected);
    EXPECT_EQ(button->currentTitle(), "关");
    EXPECT_EQ(button->titleLabel()->text(), "关");
    // Selected has no background of its own, so the normal one stays while the title changes.
    EXPECT_EQ(button->currentBackgroundImage(), background);
    // Selection is cleared before disabling because the next check expects the state to be exactly
    // Disabled, the key the second background was stored under.
    button->setSelected(false);
    button->setEnabled(false);
    EXPECT_EQ(button->state(), ControlStateDisabled);
    EXPECT_EQ(button->currentBackgroundImage(), disabledBackground);
    EXPECT_EQ(button->titleLabel()->text(), "开");
}

TEST_F(ButtonTest, ImageSitsLeftOfTheTitleCentredAsAGroup) {
    auto button = std::make_shared<Button>(Rect(0, 0, 200, 60));
    button->titleLabel()->setFont(Font::systemFont(20));
    button->setTitleForState("中文", ControlStateNormal); // 40 x 24
    button->setImageForState(box(20, 30), ControlStateNormal);
    // Group 60 wide in 200: starts at 70.
    EXPECT_EQ(button->imageView()->frame(), Rect(70, 15, 20, 30));
    // The title starts where the image ends, 70 + 20 = 90, and is centred vertically by itself:
    // (60 - 24) / 2 = 18.
    EXPECT_EQ(button->titleLabel()->frame().origin.x, 90);
    EXPECT_NEAR(button->titleLabel()->frame().origin.y, 18, 1e-9);
    EXPECT_EQ(button->titleLabel()->frame().size.width, 40);

    // Insets move each part inside the content rect.
    button->setContentEdgeInsets({0, 20, 0, 0}); // content 180 wide from 20: group at 80
    // Image and title insets each shrink only that part's own area, and the 60 wide group is
    // centred again in it. The image lands at 20 + (170 - 60) / 2 = 75, while the title ignores
    // this inset and stays at 80 + 20 = 100.
    button->setImageEdgeInsets({0, 0, 0, 10});   // image area 170 wide: group at 75
    button->setTitleEdgeInsets({10, 0, 0, 0});   // title area 50 high from 10
    EXPECT_EQ(button->imageView()->frame().origin.x, 75);
    EXPECT_EQ(button->titleLabel()->frame().origin.x, 100);
    EXPECT_NEAR(button->titleLabel()->frame().origin.y, 10 + (50 - 24) / 2.0, 1e-9);
}

TEST_F(ButtonTest, TitleOnlyAndImageOnly) {
    auto button = std::make_shared<Button>(Rect(0, 0, 100, 40));
    button->titleLabel()->setFont(Font::systemFont(10));
    button->setTitleForState("abcd", ControlStateNormal); // 20 x 12
    EXPECT_EQ(button->titleLabel()->frame().origin.x, 40);
    EXPECT_TRUE(button->imageView()->isHidden());
    // The fitting size comes from the content, 4 letters x 5 by 12, even though the size offered
    // is zero.
    EXPECT_EQ(button->sizeThatFits({}), (Size{20, 12}));

    auto iconOnly = std::make_shared<Button>(Rect(0, 0, 100, 40));
    iconOnly->setImageForState(box(200, 10), ControlStateNormal); // wider than the button: kept inside
    // The width is cut from 200 to the button's 100 while the height stays 10, so the frame alone
    // does not keep the picture's proportions; the content mode has to do that when drawing.
    EXPECT_EQ(iconOnly->imageView()->frame(), Rect(0, 15, 100, 10));
    EXPECT_TRUE(iconOnly->titleLabel()->isHidden());
}

// A picture larger than its button is drawn inside the button, shrunk with its proportions kept; one that fits
// shows at its own size, centred.
TEST_F(ButtonTest, APictureLargerThanTheButtonIsDrawnInsideIt) {
    const struct {
        Size button;
        Size picture;
        Rect drawn; // in the button's coordinates
    } cases[] = {
        {{36, 28}, {40, 40}, {4, 0, 28, 28}}, // a site icon in its strip's button
        {{100, 40}, {200, 10}, {0, 17.5, 100, 5}},
        {{36, 28}, {20, 20}, {8, 4, 20, 20}},
        {{36, 28}, {36, 28}, {0, 0, 36, 28}},
    };
    for (const auto& c : cases) {
        auto button = std::make_shared<Button>(Rect({0, 0}, c.button));
        button->setImageForState(box(c.picture.width, c.picture.height), ControlStateNormal);
        const auto view = button->imageView();
        // The frame alone doesn't say where the picture lands, so the content mode is applied
        // within the view's bounds and the result shifted by the view's origin. For the 200 x 10
        // picture the view is 100 x 10 at y = 15, the picture fits as 100 x 5 at 2.5 inside it,
        // giving 17.5.
        const Rect inView = rectForContentMode(view->contentMode(), view->bounds(), c.picture);
        const Rect drawn(view->frame().origin.x + inView.origin.x, view->frame().origin.y + inView.origin.y,
                         inView.size.width, inView.size.height);
        EXPECT_EQ(drawn, c.drawn) << c.picture.width << " x " << c.picture.height;
    }
}

TEST_F(ButtonTest, TapsHighlightThenSendTouchUpInside) {
    auto window = std::make_shared<Window>(Rect(0, 0, 768, 1024));
    auto button = std::make_shared<Button>(Rect(100, 100, 80, 40));
    button->setTitleForState("normal", ControlStateNormal);
    button->setTitleForState("pressed", ControlStateHighlighted);
    window->addSubview(button);
    int upInside = 0, down = 0;
    Control* sender = nullptr;
    button->addTarget(
        this,
        [&](Control* s, const Event*) {
            ++upInside;
            sender = s;
        },
        ControlEventTouchUpInside);
    button->addTarget(
        this, [&](Control*, const Event*) { ++down; }, ControlEventTouchDown);

    TestDriver driver(window);
    // The point is in window coordinates and falls inside the button, which covers 100 to 180
    // across and 100 to 140 down.
    driver.touchDown({120, 120});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->titleLabel()->text(), "pressed");
    driver.touchUp({120, 120});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->titleLabel()->text(), "normal");
    EXPECT_EQ(down, 1);
    EXPECT_EQ(upInside, 1);
    EXPECT_EQ(sender, button.get());

    // A disabled button must ignore the whole tap, so the count stays at the 1 left by the first
    // touch.
    button->setEnabled(false);
    driver.tap({120, 120});
    EXPECT_EQ(upInside, 1);
}

TEST_F(ButtonTest, TypesAndFlags) {
    auto info = Button::buttonWithType(ButtonType::InfoLight);
    EXPECT_EQ(info->buttonType(), ButtonType::InfoLight);
    // Pins the numeric value, so reordering the enum's members fails here.
    EXPECT_EQ(static_cast<int>(ButtonType::InfoLight), 3);
    EXPECT_EQ(info->frame().size, (Size{22, 22}));
    auto rounded = Button::buttonWithType(ButtonType::RoundedRect);
    // A rounded button starts with a title colour other than the white a custom one has.
    EXPECT_NE(rounded->titleColorForState(ControlStateNormal), Color::whiteColor());
    EXPECT_FALSE(rounded->showsTouchWhenHighlighted());
    rounded->setShowsTouchWhenHighlighted(true);
    EXPECT_TRUE(rounded->showsTouchWhenHighlighted());
    EXPECT_EQ(rounded->className(), "UIButton");
}

TEST_F(ButtonTest, StateImageFromAURLThroughTheRemoteSource) {
    auto source = std::make_shared<RecordingRemoteImageSource>();
    // Installed for this scope only; the recording source keeps each request until the test
    // finishes it by index, so no network is involved.
    ns::ScopedOverride<RemoteImageSource> installed(source);
    auto button = std::make_shared<Button>(Rect(0, 0, 50, 50));
    auto placeholder = box(5, 5);
    button->setImageWithURLForState("http://img/a.png", ControlStateNormal, placeholder);
    EXPECT_EQ(button->currentImage(), placeholder);
    // A second URL for the same state replaces the first request, which must be cancelled so that
    // a late answer can't overwrite the newer picture.
    button->setImageWithURLForState("http://img/b.png", ControlStateNormal, placeholder);
    // Stops the test here if a request is missing, since the next lines index into the list.
    ASSERT_EQ(source->loads.size(), 2u);
    EXPECT_TRUE(source->loads[0].cancelled);
    auto loaded = box(8, 8);
    source->finish(1, loaded);
    EXPECT_EQ(button->currentImage(), loaded);
}

TEST_F(ButtonTest, ForcedImageViewFrameAndModeSurviveStateChanges) {
    auto button = std::make_shared<Button>(Rect(41, 2, 50, 28));
    button->setImageForState(box(20, 20), ControlStateNormal);
    // A forced frame replaces the computed image position. The title, highlight and layout calls
    // that follow are the moments when the button could put its own frame or content mode back.
    button->setForcedImageViewFrame(Rect(3, 10, 8, 8));
    button->imageView()->setContentMode(ContentMode::ScaleToFill);
    button->setTitleForState("更多", ControlStateNormal);
    button->setHighlighted(true);
    button->setHighlighted(false);
    button->layoutSubviews();
    EXPECT_EQ(button->imageView()->frame(), Rect(3, 10, 8, 8));
    EXPECT_EQ(button->imageView()->contentMode(), ContentMode::ScaleToFill);
    // Passing nullopt lifts the override, and the computed layout applies again without a further
    // layout call.
    button->setForcedImageViewFrame(std::nullopt);
    EXPECT_NE(button->imageView()->frame(), Rect(3, 10, 8, 8));
}
