/*
 * Checks buttons by calling their setters and comparing frames, colours, images and label texts,
 * partly against sizes measured at run time in the same font the badge uses. Tests that need
 * touches put the button under a PopUpHarness root view and drive it with simulated taps and
 * drags. The URL background tests share a fixture that runs a demo server on loopback, a fresh
 * notification centre and a clean image cache. There a picture goes from server to cache, the
 * cache announces it under its URL, and the button's observer swaps the image in. Those tests must
 * spin the main run loop before a downloaded picture can show.
 */
#include "demo/src/DemoService.h"
#include "demo/src/PosterRoutes.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/ImageCacheManager.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQButtonEx.h"
#include "ui/NQButtonWithBadge.h"
#include "ui/NQButtonWithCheckBox.h"
#include "ui/NQUIButton.h"
#include "ui/OnlineBackground.h"
#include "ui/UIButtonConstructor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

// These are the same channel values that the pixel checks below pass to opaque(): kBlue appears
// there as opaque(0, 160, 233) and kRed as opaque(230, 0, 18). Change both places together.
const ui::Color kBlue = ui::Color::rgb255(0, 160, 233);
const ui::Color kRed = ui::Color::rgb255(230, 0, 18);
const ui::Color kWhite = ui::Color::whiteColor();

// Premultiplied ARGB32 of an opaque colour given 0-255.
std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // With alpha at 255 the premultiplied channels equal the plain ones, so no scaling is needed.
    // opaque(230, 0, 18) gives 0xFFE60012. Channels are not masked, so a value above 255 would
    // spill into its neighbour.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Expected badge frames are built from this measurement instead of fixed numbers, so they hold for
// whatever font is installed. The font has to stay the one the badge label uses, bold 12, or the
// expectations drift from the real layout.
ui::Size lineSize(const std::string& text) {
    return ui::TextMeasurer::shared()->sizeOfLine(text, ui::Font::boldSystemFont(12));
}

// The steps build on each other: values that hide, then a first visible one that creates the
// label, then hiding and showing that same label with wider texts.
TEST(NQUIButtonTest, BadgeShowsByValueAndKeepsItsLabelWhileHidden) {
    auto button = std::make_shared<NQUIButton>(ui::Rect(0, 0, 60, 40));
    // Nothing is made for a value that hides.
    for (const std::optional<std::string>& hidden :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" \n"),
          std::optional<std::string>("0"), std::optional<std::string>("(null)")}) {
        // This loop has to come before any visible value. The label stays reachable through
        // lblBadge() once made, so later on a hidden value could no longer be told apart by a null
        // label.
        button->setBadgeValue(hidden);
        EXPECT_FALSE(button->lblBadge());
    }

    button->setBadgeValue("5");
    auto badge = button->lblBadge();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->superview().get(), button.get());
    EXPECT_EQ(badge->text(), "5");
    EXPECT_EQ(*button->badgeValue(), "5");
    // The height is the line plus 4 and the natural width is the text plus 6, but the width is not
    // allowed below the height. That minimum is what turns a single digit into a circle.
    const double h = lineSize("5").height + 4;
    // Guards the premise of the next check: if the padded digit were wider than h, the expected
    // frame would have to use the text width.
    ASSERT_LT(lineSize("5").width + 6, h) << "one digit is narrower than tall";
    EXPECT_EQ(badge->frame(), ui::Rect(60 - h - 2, 3, h, h)) << "a circle at the top right";
    EXPECT_DOUBLE_EQ(badge->layer()->cornerRadius(), h / 2);
    EXPECT_EQ(badge->backgroundColor(), ui::Color::redColor());
    EXPECT_EQ(badge->textColor(), kWhite);
    EXPECT_EQ(badge->font(), ui::Font::boldSystemFont(12));
    EXPECT_EQ(badge->layer()->borderWidth(), 2);
    EXPECT_EQ(badge->layer()->borderColor(), kWhite);
    EXPECT_TRUE(badge->layer()->masksToBounds());

    button->setBadgeValue("0");
    // Hiding takes the label out of its superview instead of setting a hidden flag, so a missing
    // superview is the sign of a hidden badge.
    EXPECT_FALSE(badge->superview());
    EXPECT_EQ(button->lblBadge(), badge) << "the label is kept for the next value";
    button->setBadgeValue(std::nullopt);
    EXPECT_FALSE(badge->superview());

    // Shown unchanged, never shortened; the width is cut to the button's.
    const std::string wide = "1234567890123";
    button->setBadgeValue(wide);
    EXPECT_EQ(badge->superview().get(), button.get());
    EXPECT_EQ(badge->text(), wide);
    ASSERT_GT(lineSize(wide).width + 6, 60);
    // The width is cut to 60 but the margin of 2 is still subtracted, so x is 60 - 60 - 2 = -2 and
    // the badge sticks out on the left.
    EXPECT_EQ(badge->frame(), ui::Rect(-2, 3, 60, lineSize(wide).height + 4));

    const std::string mid = "128";
    button->setBadgeValue(mid);
    const double w = lineSize(mid).width + 6;
    // The case between the two limits: wider than tall, so the circle minimum does not apply, and
    // narrow enough to keep its full padded width.
    ASSERT_GT(w, lineSize(mid).height + 4);
    EXPECT_EQ(badge->frame(), ui::Rect(60 - w - 2, 3, w, lineSize(mid).height + 4));
}

TEST(NQUIButtonTest, FilterLooks) {
    auto button = std::make_shared<NQUIButton>(ui::Rect(0, 0, 80, 30));
    button->markUnSelected("全部");
    EXPECT_EQ(*button->titleForState(ui::ControlStateNormal), "全部");
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), kBlue);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateSelected), kWhite);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateHighlighted), kWhite);
    EXPECT_EQ(button->titleLabel()->font(), ui::Font::systemFont(18));
    EXPECT_TRUE(button->layer()->masksToBounds());
    EXPECT_EQ(button->layer()->cornerRadius(), 5);
    EXPECT_EQ(button->layer()->borderWidth(), 1);
    EXPECT_EQ(button->layer()->borderColor(), kBlue);
    auto bg = button->backgroundImageForState(ui::ControlStateHighlighted);
    ASSERT_TRUE(bg);
    // The background is drawn at the button's own size, which is why the button without a size at
    // the end of this test gets none.
    EXPECT_EQ(bg->size(), (ui::Size{80, 30}));
    EXPECT_EQ(bg->pixelAt(40, 15), opaque(0, 160, 233));

    // The selected look leaves the highlighted title colour as it was.
    button->markSelected("电影");
    EXPECT_EQ(*button->titleForState(ui::ControlStateNormal), "电影");
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), kRed);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateHighlighted), kWhite);
    EXPECT_EQ(button->layer()->borderColor(), kRed);
    // The corner pixel is fully coloured although the layer has a corner radius: the image is a
    // plain rectangle and the rounding is left to the layer's clipping.
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateHighlighted)->pixelAt(0, 0), opaque(230, 0, 18));

    // A new button is needed because markUnSelected() already stored a highlighted colour on the
    // first one, which would hide the fallback to the normal colour.
    auto fresh = std::make_shared<NQUIButton>(ui::Rect(0, 0, 80, 30));
    fresh->markSelected("电影");
    EXPECT_EQ(fresh->titleColorForState(ui::ControlStateHighlighted), kRed) << "unset: falls back to normal";

    // One call sets both the normal title colour and the border colour from channels given as
    // 0-255.
    fresh->setBorderColorWithRedWithColorGreenWithColorBlue(223, 223, 223);
    EXPECT_EQ(fresh->titleColorForState(ui::ControlStateNormal), ui::Color::rgb255(223, 223, 223));
    EXPECT_EQ(fresh->layer()->borderColor(), ui::Color::rgb255(223, 223, 223));

    // A button without a size gets no background image.
    auto empty = std::make_shared<NQUIButton>();
    empty->setBGColorForState(kRed, ui::ControlStateNormal);
    EXPECT_FALSE(empty->backgroundImageForState(ui::ControlStateNormal));
}

TEST(NQButtonWithBadgeTest, SlicesFollowTheLookAndTheBadgeSitsThreeFromTheEdge) {
    // The widths come once as a number and once as a string, and both forms must be read: "12.5"
    // shows up below as a slice 12.5 wide. This set has no title on purpose, for the check after
    // markUnselected().
    const ns::Value normal = ns::Value::dictionaryOf({{"leftImgName", "tab_l"},
                                                      {"middleImgName", "tab_m"},
                                                      {"rightImgName", "tab_r"},
                                                      {"leftImgWidth", 10},
                                                      {"rightImgWidth", "12.5"}});
    const ns::Value selected = ns::Value::dictionaryOf({{"leftImgName", "tab_sl"},
                                                        {"middleImgName", "tab_sm"},
                                                        {"rightImgName", "tab_sr"},
                                                        {"leftImgWidth", 8},
                                                        {"rightImgWidth", 8},
                                                        {"title", "已选"}});
    // The origin of (5, 5) shows that the slices and the title are placed in the button's own
    // coordinates, since their frames below start at (0, 0).
    auto button = std::make_shared<NQButtonWithBadge>(ui::Rect(5, 5, 120, 40), normal, selected);
    ASSERT_EQ(button->subviews().size(), 4u);
    EXPECT_EQ(button->subviews()[0], button->imgviewBgLeft());
    EXPECT_EQ(button->subviews()[2], button->imgviewBgRight());
    EXPECT_EQ(button->subviews()[3], button->lblTitle()) << "the title is on top";
    EXPECT_EQ(button->lblTitle()->frame(), ui::Rect(0, 0, 120, 40));
    EXPECT_EQ(button->lblTitle()->font(), ui::Font::systemFont(19));

    // The title is given for the selected state before markSelected() is called, yet the label
    // shows it at once: the text does not wait for its state.
    button->setTitleForState("频道", ui::ControlStateSelected);
    EXPECT_EQ(button->lblTitle()->text(), "频道");

    button->markSelected();
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(button->lblTitle()->textColor(), kWhite);
    // The title in the selected set replaces the one set by hand just before.
    EXPECT_EQ(button->lblTitle()->text(), "已选");
    EXPECT_EQ(button->imgviewBgLeft()->frame(), ui::Rect(0, 0, 8, 40));
    // The middle slice takes what the outer two leave: 120 - 8 - 8 = 104, starting at 8. The right
    // one then begins at 112.
    EXPECT_EQ(button->imgviewBgMiddle()->frame(), ui::Rect(8, 0, 104, 40));
    EXPECT_EQ(button->imgviewBgRight()->frame(), ui::Rect(112, 0, 8, 40));
    EXPECT_EQ(button->imgviewBgMiddle()->image()->name(), "tab_sm");

    button->markUnselected();
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(button->lblTitle()->textColor(), ui::Color::colorWithWhiteAlpha(0.7578, 1));
    EXPECT_EQ(button->lblTitle()->text(), "已选") << "a set without a title keeps the text";
    EXPECT_EQ(button->imgviewBgLeft()->frame(), ui::Rect(0, 0, 10, 40));
    // With the normal set the middle is 120 - 10 - 12.5 = 97.5 wide, so the right slice starts at
    // 107.5.
    EXPECT_EQ(button->imgviewBgMiddle()->frame(), ui::Rect(10, 0, 97.5, 40));
    EXPECT_EQ(button->imgviewBgRight()->frame(), ui::Rect(107.5, 0, 12.5, 40));
    EXPECT_EQ(button->imgviewBgLeft()->image()->name(), "tab_l");

    // Without an image set the slices are emptied and keep their frames.
    button->setDicSelectedImg({});
    button->markSelected();
    EXPECT_FALSE(button->imgviewBgLeft()->image());
    EXPECT_FALSE(button->imgviewBgMiddle()->image());
    // The frame is the one left by markUnselected(). With an empty set there are no widths to lay
    // out by, so only the images go.
    EXPECT_EQ(button->imgviewBgRight()->frame(), ui::Rect(107.5, 0, 12.5, 40));

    button->setBadgeValue("9");
    const double h = lineSize("9").height + 4;
    // The badge is sized as on NQUIButton, but its right edge is 3 from the button's edge instead
    // of 2.
    EXPECT_EQ(button->lblBadge()->frame(), ui::Rect(120 - h - 3, 3, h, h));

    // The plain button has nothing to lay out and survives every call.
    auto plain = std::make_shared<NQButtonWithBadge>();
    EXPECT_FALSE(plain->lblTitle());
    EXPECT_FALSE(plain->imgviewBgLeft());
    plain->setTitleForState("x", ui::ControlStateNormal);
    plain->markSelected();
    EXPECT_TRUE(plain->isSelected());
}

TEST(NQButtonExTest, TextColourFollowsTheStatesAndOnlyTheDefaults) {
    auto button = NQButtonEx::
        NQButtonExWithFrameAndTextAndNormalImageStrAndHighlightedImageStrAndSelectedImageStrAndDisabledImageStr(
            ui::Rect(0, 0, 100, 30), "播放", "btn_n", "btn_h", "btn_s", "btn_d");
    const auto& label = button->textExLabel();
    EXPECT_EQ(button->textEx(), "播放");
    EXPECT_EQ(label->font(), ui::Font::systemFont(12));
    EXPECT_EQ(label->frame(), ui::Rect(0, 0, 100, 30));
    EXPECT_EQ(label->shadowColor(), ui::Color::rgb255(18, 18, 18));
    EXPECT_EQ(label->shadowOffset(), (ui::Size{0, -1}));
    EXPECT_EQ(button->imageForState(ui::ControlStateHighlighted)->name(), "btn_h");
    EXPECT_EQ(button->imageForState(ui::ControlStateDisabled)->name(), "btn_d");

    // Red is passed for all three states, yet no step below expects red: the colours given here do
    // not reach the label, and the table lists the fixed defaults instead.
    button->setTextColorWithNormalWithHighlightedWithDisabled(kRed, kRed, kRed);
    // Each step changes a single flag from the step before, starting from an enabled,
    // unhighlighted button: highlight, release, disable, enable. The order matters, because the
    // loop calls one setter per step and would miss a second change.
    const struct {
        bool enabled;
        bool highlighted;
        ui::Color expected;
    } steps[] = {{true, true, ui::Color::rgb255(200, 200, 200)},
                 {true, false, kWhite},
                 {false, false, ui::Color::rgb255(122, 122, 122)},
                 {true, false, kWhite}};
    for (const auto& s : steps) {
        // Each setter colours the text by its own state only; apply the one that changes last.
        if (s.enabled != button->isEnabled()) {
            button->setEnabled(s.enabled);
        } else {
            button->setHighlighted(s.highlighted);
        }
        EXPECT_EQ(label->textColor(), s.expected) << s.enabled << s.highlighted;
    }

    button->setFontSize(20);
    EXPECT_EQ(label->font(), ui::Font::systemFont(12)) << "applies at the next text";
    // The size is stored by setFontSize() and read when a text is set, so this call is what brings
    // the new font to the label.
    button->setTextEx("暂停");
    EXPECT_EQ(label->font(), ui::Font::systemFont(20));
    button->setFrame(ui::Rect(10, 10, 50, 20));
    // The label takes the button's new size but stays at (0, 0), since its frame is relative to
    // the button.
    EXPECT_EQ(label->frame(), ui::Rect(0, 0, 50, 20));
}

TEST(NQButtonWithCheckBoxTest, TappingTogglesTheCheckMarkThroughTheOwnersAction) {
    // The harness gives the box a root view to sit in, which the simulated touches need to find
    // it.
    PopUpHarness harness;
    auto box = std::make_shared<NQButtonWithCheckBox>(ui::Rect(100, 100, 200, 40));
    harness.root->view()->addSubview(box);
    // The 20 high mark is centred in the 40 high button, (40 - 20) / 2 = 10. Both marks share this
    // frame, so hiding or showing the "on" mark over the other is enough to switch the look.
    EXPECT_EQ(box->imgCheckOff()->frame(), ui::Rect(0, 10, 20, 20));
    EXPECT_EQ(box->imgCheckOn()->frame(), ui::Rect(0, 10, 20, 20));
    EXPECT_EQ(box->imgCheckOff()->layer()->borderColor(), ui::Color::rgb255(223, 223, 223));
    EXPECT_EQ(box->imgCheckOn()->image()->size(), (ui::Size{20, 20}));
    // The title starts at 25, to the right of the mark, and is 170 wide: 200 - 25 - 5, leaving 5
    // free at the end.
    EXPECT_EQ(box->lblTitle()->frame(), ui::Rect(25, 0, 170, 40));
    EXPECT_TRUE(box->imgCheckOn()->isHidden());

    box->setTitleForState("自动登录", ui::ControlStateSelected);
    EXPECT_EQ(box->lblTitle()->text(), "自动登录");

    int taps = 0;
    int owner = 0;
    // The action flips the selection, as an owner is expected to. If the box also toggled itself,
    // one tap would flip it twice and isSelected() would be false after the first tap. The address
    // of owner serves purely as the target's identity.
    box->addTarget(
        &owner,
        [&taps](ui::Control* sender, const ui::Event*) {
            ++taps;
            sender->setSelected(!sender->isSelected());
        },
        ui::ControlEventTouchUpInside);

    harness.driver.tap(*box);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(box->isSelected());
    EXPECT_FALSE(box->imgCheckOn()->isHidden());
    // This point lies on the title, well right of the mark, so the whole button has to react and
    // not just the check image.
    harness.driver.tap(*box, {150, 20});
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(box->isSelected());
    EXPECT_TRUE(box->imgCheckOn()->isHidden());

    // A finger that slides far away and lifts is no tap.
    harness.driver.drag(*box, {10, 20}, {10, 400});
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(box->imgCheckOn()->isHidden());
}

TEST(UIButtonConstructorTest, FactoriesWireTouchUpInside) {
    PopUpHarness harness;
    int taps = 0;
    auto image = ui::Image::imageWithColor(kRed, {20, 20});
    auto highlight = ui::Image::imageWithColor(kWhite, {20, 20});
    auto button = UIButtonConstructor::createButtonWithFrameNormalImageHighlightImageTargetSelector(
        ui::Rect(10, 10, 40, 40), image, highlight, &taps, [&taps](ui::Control*, const ui::Event*) { ++taps; });
    harness.root->view()->addSubview(button);
    // Compares the whole event mask, so an action registered for any further event would fail here
    // too.
    EXPECT_EQ(button->allControlEvents(), unsigned(ui::ControlEventTouchUpInside));
    // The highlight image is used for the selected state as well, although the factory takes no
    // separate selected image.
    EXPECT_EQ(button->imageForState(ui::ControlStateSelected), highlight);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateHighlighted)->pixelAt(1, 1), opaque(0, 160, 233));
    // A pixel of 0 has zero alpha: the normal background exists but is fully transparent.
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal)->pixelAt(1, 1), 0u);
    harness.driver.tap(*button);
    EXPECT_EQ(taps, 1);

    auto imageButton =
        UIButtonConstructor::createButtonWithFrameImageTargetSelector(ui::Rect(0, 0, 30, 30), image, nullptr, nullptr);
    // With a null target and action nothing is registered, so the event mask stays empty.
    EXPECT_EQ(imageButton->allControlEvents(), 0u);
    EXPECT_EQ(imageButton->backgroundImageForState(ui::ControlStateSelected)->pixelAt(1, 1), opaque(0, 160, 233));

    auto titled = UIButtonConstructor::createButtonWithFrameBackgroundColorTextTextColorTextAlignmentFontTargetSelector(
        ui::Rect(0, 0, 80, 30), kBlue, "确定", kWhite, ui::TextAlignment::Right, ui::Font::systemFont(14), nullptr,
        nullptr);
    EXPECT_EQ(titled->currentTitle(), "确定");
    EXPECT_EQ(titled->titleLabel()->font(), ui::Font::systemFont(14));
    EXPECT_EQ(titled->backgroundColor(), kBlue);

    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 300, 60));
    UIButtonConstructor::createLabelsWithSuperview(*view);
    ASSERT_EQ(view->subviews().size(), 3u);
    // The cast is unchecked and relies on createLabelsWithSuperview() adding ui::Label objects.
    // The labels are stacked 20 apart, so the third starts at 2 * 20 = 40.
    const auto third = std::static_pointer_cast<ui::Label>(view->subviews()[2]);
    EXPECT_EQ(third->frame(), ui::Rect(0, 40, 300, 20));
    EXPECT_EQ(third->text(), "VIP会员可享专属片库、高清无广告体验。");
    EXPECT_EQ(third->textColor(), ui::Color::rgb255(161, 161, 161));
}

// Backgrounds from a URL, over loopback from the demo service's poster pictures.
class OnlineBackgroundTest : public ::testing::Test {
protected:
    static double realNow() {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    // The server and its routes come first, then the cache directory is prepared. That finishes
    // through a callback, so the run loop is spun until it arrives, and no test starts storing
    // pictures while the cleaning is still going on. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        demo::PosterRoutes::install(service);
        bool cleaned = false;
        ImageCacheManager::initCacheDirectory([&cleaned] { cleaned = true; });
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return cleaned; }, kIoCap));
    }
    // Downloads are cancelled before the server stops, so none is left waiting on a server that
    // has gone.
    void TearDown() override {
        ImageCacheManager::cancleDownloaders();
        service.stop();
    }
    // Until the cache has announced the URL (the button's observation is gone then).
    bool waitForAnnouncement(const std::string& url) {
        // The cache posts a notification named after the URL. The observer is added here, so call
        // this right after the request: an announcement made earlier is not noticed and the wait
        // runs to its cap and returns false. The result must be checked, as a timeout is reported
        // no other way.
        bool seen = false;
        auto watch = center->addObserver(url, nullptr, [&seen](const ns::Notification&) { seen = true; });
        return ns::RunLoop::main().runUntil([&] { return seen; }, kIoCap);
    }

    static constexpr double kIoCap = 20.0; // real-time cap of loopback waits; nothing sleeps
    // Members are built in this order and destroyed in reverse. The reachability object has to
    // precede the scope that installs it, and the server, declared last, goes first.
    ns::ManualClockScope clock{realNow()};
    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    // A centre of the test's own starts without observers, so observerCount() counts just what the
    // button under test and waitForAnnouncement() add.
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    demo::DemoService service;
};

TEST_F(OnlineBackgroundTest, PictureReplacesTheDefaultAndAFailureLeavesIt) {
    auto button = std::make_shared<NQUIButton>(ui::Rect(0, 0, 60, 60));
    // The w and h in the query set the size of the served picture, so the 60 by 40 check below
    // proves that the downloaded image is the one shown.
    const std::string url = service.url("/posters/tab.png?w=60&h=40");
    setBackgroundImageWithUrlWithDefaultImageNameForState(button, url, "close_popDownload.png",
                                                          ui::ControlStateSelected);
    ASSERT_TRUE(button->backgroundImageForState(ui::ControlStateSelected));
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateSelected), ui::Image::imageNamed("close_popDownload.png"))
        << "default at once";
    // One observer is registered for the URL while the download is pending; it is what will
    // replace the default.
    EXPECT_EQ(center->observerCount(), 1u);
    ASSERT_TRUE(waitForAnnouncement(url));
    auto shown = button->backgroundImageForState(ui::ControlStateSelected);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isPlaceholder());
    EXPECT_NE(shown, ui::Image::imageNamed("close_popDownload.png"));
    EXPECT_EQ(shown->size(), (ui::Size{60, 40}));
    EXPECT_EQ(center->observerCount(), 0u) << "stops listening at the first announcement";

    // A picture that does not decode leaves the default in place.
    const std::string broken = service.url("/posters/broken/tab.png");
    setBackgroundImageWithUrlWithDefaultImageNameForState(button, broken, "uc_check_on_btn", ui::ControlStateNormal);
    ASSERT_TRUE(waitForAnnouncement(broken));
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal)->name(), "uc_check_on_btn");
    // A failed picture is announced too, and that ends the observation just as a good one does.
    EXPECT_EQ(center->observerCount(), 0u);

    // A stored picture is shown before the call returns.
    auto other = std::make_shared<NQUIButton>(ui::Rect(0, 0, 60, 60));
    setBackgroundImageWithUrlForState(other, url, ui::ControlStateNormal);
    ASSERT_TRUE(other->backgroundImageForState(ui::ControlStateNormal));
    EXPECT_EQ(other->backgroundImageForState(ui::ControlStateNormal)->size(), (ui::Size{60, 40}));
    // The second button used the same URL without another request: its picture came from the
    // store. The count is kept by path, without the query.
    EXPECT_EQ(service.requestCount("/posters/tab.png"), 1u);
}

TEST_F(OnlineBackgroundTest, UnservedStatesBlankUrlsForeignAnswersAndGoneButtons) {
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, 60, 60));
    const std::string url = service.url("/posters/hl.png");
    // The highlighted state is not served at all: not even the default image is set. Since no
    // download starts, nothing is stored for this URL either, which the last part of the test
    // depends on.
    setBackgroundImageWithUrlWithDefaultImageNameForState(button, url, "uc_check_on_btn", ui::ControlStateHighlighted);
    EXPECT_FALSE(button->backgroundImageForState(ui::ControlStateHighlighted));
    EXPECT_EQ(center->observerCount(), 0u);
    EXPECT_EQ(ImageCacheManager::downloaderCount(), 0u);

    // A URL of blanks still sets the default image but starts neither an observer nor a download.
    setBackgroundImageWithUrlWithDefaultImageNameForState(button, "  ", "uc_check_on_btn", ui::ControlStateNormal);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal)->name(), "uc_check_on_btn");
    EXPECT_EQ(center->observerCount(), 0u);
    EXPECT_EQ(ImageCacheManager::downloaderCount(), 0u);

    // Answers of another folder or with a failure change nothing (the picture is there all the same).
    ASSERT_TRUE(ImageCacheManager::setImageDataForUrlStringWithType(demo::PosterRoutes::posterPNG("x", "x", 10, 10),
                                                                    "http://example.invalid/x.png", 1));
    // Each answer has one thing wrong, so each check is tested alone: the first names type 2 while
    // the picture was stored as type 1, the second has the right type but a result of 0.
    for (const auto& info : {ns::Value::dictionaryOf({{"imgType", "2"}, {"result", "1"}}),
                             ns::Value::dictionaryOf({{"imgType", "1"}, {"result", "0"}})}) {
        ns::Notification note{"http://example.invalid/x.png", nullptr, {}, info};
        // The handler is called directly, without the notification centre, so the answer's fields
        // can be chosen freely.
        onBackImageDidLoadNotifyForState(*button, note, ui::ControlStateNormal);
        EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal)->name(), "uc_check_on_btn");
    }

    // A button gone before its picture arrives is simply not there to change.
    setBackgroundImageWithUrlForState(button, url, ui::ControlStateNormal);
    EXPECT_EQ(center->observerCount(), 1u);
    // Drops the test's reference while the observer is still registered. The observer must not
    // keep the button alive or touch it afterwards; getting through the announcement below without
    // a crash is the check.
    button.reset();
    ASSERT_TRUE(waitForAnnouncement(url));
}

} // namespace
