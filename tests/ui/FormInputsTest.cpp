/*
 * Checks four input widgets, a text field, a text view with a placeholder, an image switch and a
 * view that tells single from double taps, by drawing them into images and by driving them with
 * touches and a hand-moved clock. Views that are touched are first put in the harness window,
 * because the driver works with window points. The tests then read back pixels, frames, alphas or
 * recorded callbacks. In the tap tests time moves only when the driver waits or the clock is
 * advanced, so exact times can be compared.
 */
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/DGSwitch.h"
#include "ui/NQDoubleTapView.h"
#include "ui/NQTextField.h"
#include "ui/PlaceHolderTextView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class FormInputsTest : public ::testing::Test {
protected:
    // Declared before the harness, so the fresh device facts are in place while the harness is
    // built and are withdrawn only after it is gone.
    ns::ScopedOverride<ns::DeviceFacts> facts{std::make_shared<ns::DeviceFacts>()};
    PopUpHarness h;

    // Hands the view back so that a test can build and host it in one expression. The window then
    // shares ownership, so dropping the returned pointer alone does not destroy the view.
    template <class V> std::shared_ptr<V> onWindow(std::shared_ptr<V> view) {
        h.window->addSubview(view);
        return view;
    }
};

// The darkest and lightest channel values of the drawn (non-white) pixels of a view drawn on white.
struct Ink {
    // Starts at white, so a view that draws nothing reports 255 and would pass a "light enough"
    // check; test the pixel count first.
    int darkest = 255;
    int pixels = 0;
};

// Changes the view as a side effect: its background stays white afterwards. Repeated calls on the
// same view are therefore comparable.
Ink inkOf(ui::View& view) {
    view.setBackgroundColor(ui::Color::whiteColor());
    const auto image = render::Renderer::renderView(view);
    Ink ink;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const std::uint32_t p = image->pixelAt(x, y);
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The lowest channel decides, so a coloured pixel counts as ink too: pure blue (0, 0,
            // 255) gives 0, and white alone gives 255 and is skipped.
            const int low = std::min({r, g, b});
            if (low < 255) {
                ++ink.pixels;
                ink.darkest = std::min(ink.darkest, low);
            }
        }
    }
    return ink;
}

// On system 7 the rectangle moves down by the height less 31, cut to a whole number: 46 gives 15,
// 30 gives -1 and 40.5 gives 9. On 5.0 and 6.1 it does not move. The width loses 10 in each case
// and the height is kept.
TEST_F(FormInputsTest, TextFieldPlaceholderRectBySystemVersion) {
    const struct {
        const char* version;
        double height;
        ui::Rect expected;
    } cases[] = {
        {"7.0", 46, ui::Rect(5, 6 + 15, 190, 46)}, {"7.1", 46, ui::Rect(5, 6 + 15, 190, 46)},
        {"7.0", 30, ui::Rect(5, 6 - 1, 190, 30)},  {"7.0", 40.5, ui::Rect(5, 6 + 9, 190, 40.5)}, // trunc(9.5)
        {"6.1", 46, ui::Rect(5, 6, 190, 46)},      {"5.0", 46, ui::Rect(5, 6, 190, 46)},
    };
    // One field serves all cases, so the version has to be read on each call; a value remembered
    // at construction would fail the later rows.
    NQTextField field(ui::Rect(0, 0, 200, 46));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.height));
        facts->setSystemVersion(c.version);
        EXPECT_EQ(field.placeholderRectForBounds(ui::Rect(5, 6, 200, c.height)), c.expected);
    }
}

TEST_F(FormInputsTest, TextFieldPlaceholderIsLightGreyAndGoesWithText) {
    auto field = std::make_shared<NQTextField>(ui::Rect(0, 0, 200, 46));
    field->setPlaceholder("请输入手机号");
    const Ink placeholder = inkOf(*field);
    // Without this, a field that draws nothing would pass the next check, because its darkest
    // value stays at 255.
    ASSERT_GT(placeholder.pixels, 0);
    EXPECT_GE(placeholder.darkest, 222); // grey 223, antialiased edges only lighter
    // The same placeholder in the platform's field is darker, so the look above is ours.
    auto plain = std::make_shared<ui::TextField>(ui::Rect(0, 0, 200, 46));
    plain->setPlaceholder("请输入手机号");
    EXPECT_LT(inkOf(*plain).darkest, 200);

    // Typed text replaces it, in the text colour; emptied, the grey placeholder is back.
    field->insertText("138");
    // The bound of 100 lies far below the placeholder's 223, so a grey placeholder left in place
    // of the text could not pass.
    EXPECT_LT(inkOf(*field).darkest, 100);
    field->setText("");
    EXPECT_GE(inkOf(*field).darkest, 222);
}

TEST_F(FormInputsTest, TextFieldPlaceholderStaysOnTheTypedTextLine) {
    // Lowered on system 7 by the rectangle, yet drawn where typed text goes.
    auto rowsOf = [](ui::View& view) {
        view.setBackgroundColor(ui::Color::whiteColor());
        const auto image = render::Renderer::renderView(view);
        int top = -1, bottom = -1;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                if ((image->pixelAt(x, y) & 0xff) < 250) {
                    if (top < 0) {
                        top = y;
                    }
                    bottom = y;
                }
            }
        }
        return std::pair{top, bottom};
    };
    auto field = std::make_shared<NQTextField>(ui::Rect(0, 0, 200, 46));
    field->setPlaceholder("一二三");
    const auto placeholderRows = rowsOf(*field);
    field->setText("一二三");
    const auto textRows = rowsOf(*field);
    // Two blank drawings would both give -1 and agree with each other, so ink is required before
    // the rows are compared.
    ASSERT_GE(placeholderRows.first, 0);
    // One row of slack is needed because faint edges pass the 250 limit at different strengths.
    // Grey 223 must cover about a sixth of a pixel to get below 250, while much darker text needs
    // only a few hundredths.
    EXPECT_NEAR(placeholderRows.first, textRows.first, 1);
    EXPECT_NEAR(placeholderRows.second, textRows.second, 1);
}

// Draws both before and after an empty text is set, since each of these could be the moment at
// which a label is made needlessly.
TEST_F(FormInputsTest, TextViewWithoutPlaceholderNeverMakesItsLabel) {
    auto view = onWindow(std::make_shared<PlaceHolderTextView>(ui::Rect(0, 0, 300, 120)));
    render::Renderer::renderView(*view);
    view->setText("");
    render::Renderer::renderView(*view);
    EXPECT_EQ(view->placeHolderLabel(), nullptr);
    EXPECT_EQ(view->viewWithTag(PlaceHolderTextView::kPlaceholderTag), nullptr);
}

TEST_F(FormInputsTest, TextViewPlaceholderShowsWhileEmpty) {
    auto view = onWindow(std::make_shared<PlaceHolderTextView>(ui::Rect(0, 0, 300, 120)));
    view->setPlaceholder("请留下您的意见");
    view->setPlaceholderColor(ui::Color::grayColor());
    // Drawing is what makes the label, so it must come before the label is read.
    render::Renderer::renderView(*view);
    const auto label = view->placeHolderLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(view->viewWithTag(PlaceHolderTextView::kPlaceholderTag), label);
    EXPECT_EQ(label->text(), "请留下您的意见");
    EXPECT_EQ(label->textColor(), ui::Color::grayColor());
    // Zero means no limit on lines, so a long placeholder wraps instead of being cut.
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(view->subviews().front(), label); // behind the text
    EXPECT_EQ(label->frame().origin, (ui::Point{8, 8}));
    EXPECT_GT(label->frame().size.height, 0);
    // Leaves the 8 point inset free on the right as well as on the left: 300 - 2 * 8 = 284 at
    // most.
    EXPECT_LE(label->frame().size.width, 300 - 16);
    EXPECT_DOUBLE_EQ(label->alpha(), 1);

    // Typing hides it (through the text-did-change notification), deleting everything shows it again.
    h.driver.tap(*view);
    ASSERT_TRUE(view->isFirstResponder());
    view->insertText("好");
    EXPECT_DOUBLE_EQ(label->alpha(), 0);
    view->deleteBackward();
    EXPECT_DOUBLE_EQ(label->alpha(), 1);

    // Set in code: no notification, yet the placeholder follows; drawing again makes no second label.
    view->setText("写好了");
    EXPECT_DOUBLE_EQ(label->alpha(), 0);
    view->setText("");
    EXPECT_DOUBLE_EQ(label->alpha(), 1);
    render::Renderer::renderView(*view);
    EXPECT_EQ(view->placeHolderLabel(), label);
    EXPECT_EQ(std::count_if(view->subviews().begin(), view->subviews().end(),
                            [](const auto& v) { return v->tag() == PlaceHolderTextView::kPlaceholderTag; }),
              1);
}

TEST_F(FormInputsTest, TextViewHearsOtherTextViewsButJudgesItsOwnText) {
    auto view = onWindow(std::make_shared<PlaceHolderTextView>(ui::Rect(0, 0, 300, 120)));
    view->setPlaceholder("说点什么");
    render::Renderer::renderView(*view);
    ASSERT_DOUBLE_EQ(view->placeHolderLabel()->alpha(), 1);
    // Typing elsewhere is heard, but judged by this view's own (empty) text: the placeholder stays.
    auto other = onWindow(std::make_shared<ui::TextView>(ui::Rect(0, 200, 300, 120)));
    other->insertText("x");
    EXPECT_DOUBLE_EQ(view->placeHolderLabel()->alpha(), 1);
    // The same kind of notification must now give the opposite answer: this view has text, so
    // typing in the other view may not bring the placeholder back.
    view->setText("有字");
    other->insertText("y");
    EXPECT_DOUBLE_EQ(view->placeHolderLabel()->alpha(), 0);
}

// One tap on a switch. The x is in the switch's own coordinates, and events is the number of
// value-changed calls the tap must cause: 0 when the switch ends as it began.
struct SwitchCase {
    const char* name;
    bool startOn;
    double x;
    bool endsOn;
    int events;
};

// A tap puts the image at x - 60, whatever the state before it, limited to at most 0. The switch
// then snaps to on from -30 upwards and to off below that, so x = 30 is the first point that turns
// it on.
TEST_F(FormInputsTest, SwitchTapsSnapToTheNearerEnd) {
    const SwitchCase cases[] = {
        {"off, tap right of middle", false, 40, true, 1}, // xPos -20 >= -30
        {"off, tap left", false, 10, false, 0},           // xPos -50: unchanged, no event
        {"on, tap left", true, 10, false, 1},
        {"on, tap right", true, 80, true, 0},   // xPos clamped to 0
        {"off, tap at 30", false, 30, true, 1}, // xPos -30 is not below -30
        {"off, tap at 29", false, 29, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sw = onWindow(std::make_shared<DGSwitch>(ui::Rect(100, 100, 10, 10)));
        // The 10 by 10 size passed in is replaced by the switch's own 90 by 30; only the origin is
        // kept.
        EXPECT_EQ(sw->frame(), ui::Rect(100, 100, 90, 30));
        render::Renderer::renderView(*sw);
        sw->setOn(c.startOn);
        int events = 0;
        // Listening starts after the state is set, so the count covers the tap alone.
        sw->addTarget(
            &events, [&events](ui::Control*, const ui::Event*) { ++events; }, ui::ControlEventValueChanged);
        h.driver.tap(*sw, {c.x, 15});
        EXPECT_EQ(sw->isOn(), c.endsOn);
        EXPECT_EQ(events, c.events);
        const auto image = sw->viewWithTag(DGSwitch::kImageTag);
        // Stops the test before the next line would follow a null pointer.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->frame().origin.x, c.endsOn ? 0 : -60);
        // The window would otherwise keep each switch, and those of later cases would pile up on
        // the same spot.
        sw->removeFromSuperview();
    }
}

// Follows one drag from touch to release. The image moves with each step, but the single event
// comes only for the finished change, while setOn moves the image without any event.
TEST_F(FormInputsTest, SwitchImageFollowsTheFingerAndSetOnSendsNothing) {
    auto sw = onWindow(std::make_shared<DGSwitch>(ui::Rect(100, 100, 0, 0)));
    EXPECT_EQ(sw->layer()->cornerRadius(), 15);
    EXPECT_TRUE(sw->clipsToBounds());
    render::Renderer::renderView(*sw);
    const auto image = sw->viewWithTag(DGSwitch::kImageTag);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->frame().origin, (ui::Point{-60, 0})); // off at creation
    EXPECT_EQ(image->frame().size, ui::Image::imageNamed("operator_switch_bg.png")->size());

    int events = 0;
    sw->addTarget(
        &events, [&events](ui::Control*, const ui::Event*) { ++events; }, ui::ControlEventValueChanged);
    sw->setOn(true);
    EXPECT_EQ(image->frame().origin.x, 0);
    EXPECT_EQ(events, 0);
    sw->setOn(false);

    h.driver.touchDown(h.driver.windowPoint(*sw, {5, 15}));
    EXPECT_EQ(sw->xPos(), -55);
    EXPECT_EQ(sw->tapPt(), (ui::Point{5, 15}));
    // 52.7 - 60 is -7.3, kept as the whole number -7, and the image stands at that same whole
    // number.
    h.driver.touchMove(h.driver.windowPoint(*sw, {52.7, 15}));
    EXPECT_EQ(sw->xPos(), -7);
    EXPECT_EQ(image->frame().origin.x, -7);
    // 200 - 60 would be 140, which would pull the image off the left edge. The finger is also
    // outside the 90 point wide switch here, yet the drag goes on.
    h.driver.touchMove(h.driver.windowPoint(*sw, {200, 15})); // past the end: clamped
    EXPECT_EQ(image->frame().origin.x, 0);
    h.driver.touchUp(h.driver.windowPoint(*sw, {200, 15}));
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(events, 1);
    EXPECT_EQ(image->frame().origin.x, 0);
    // Drawing again adds no second image.
    render::Renderer::renderView(*sw);
    EXPECT_EQ(sw->subviews().size(), 1u);
}

TEST_F(FormInputsTest, SwitchOfAnotherSize) {
    auto sw = onWindow(std::make_shared<DGSwitch>(ui::Rect(10, 20, 0, 0)));
    sw->setSwitchBGImageNameAndSwitchHightAndSwitchWidth("other_switch.png", 24, 70);
    EXPECT_EQ(sw->frame(), ui::Rect(10, 20, 70, 24));
    EXPECT_EQ(sw->switchOffsetOff(), -20);
    EXPECT_EQ(sw->switchHight(), 24);
    EXPECT_EQ(sw->layer()->cornerRadius(), 12);
    EXPECT_EQ(sw->imageBgName(), "other_switch.png");
    render::Renderer::renderView(*sw);
    EXPECT_EQ(sw->viewWithTag(DGSwitch::kImageTag)->frame().origin.x, -20);
    // The switch's own offset of -20 must be used: 15 - 20 = -5 is past the middle at -10. With
    // the default -60 the same tap would give -45 and leave it off.
    h.driver.tap(*sw, {15, 12}); // xPos -5 >= -10
    EXPECT_TRUE(sw->isOn());
}

// Stores the clock time of each callback, so that tests can check when a report came as well as
// how often. It keeps a reference to the clock, which must outlive it; the fixture sees to that,
// as the harness sits in the base class and is destroyed later.
class TapRecorder : public NQDoubleTapViewDelegate {
public:
    explicit TapRecorder(ns::ManualClock& clock) : clock_(clock) {}
    void clickTap(NQDoubleTapView*) override { clicks.push_back(clock_.monotonic()); }
    void singleTap(NQDoubleTapView*) override { singles.push_back(clock_.monotonic()); }
    void doubleTap(NQDoubleTapView*) override { doubles.push_back(clock_.monotonic()); }
    std::vector<double> clicks, singles, doubles;

private:
    ns::ManualClock& clock_;
};

class DoubleTapViewTest : public FormInputsTest {
protected:
    // The order of these members matters: the touch point is worked out from the view, which must
    // already be in the window.
    std::shared_ptr<NQDoubleTapView> view = onWindow(std::make_shared<NQDoubleTapView>(ui::Rect(0, 0, 200, 200)));
    std::shared_ptr<TapRecorder> recorder = std::make_shared<TapRecorder>(h.clock.clock());
    ui::Point at = h.driver.windowPoint(*view, {100, 100});

    void SetUp() override { view->setDelegateTapView(recorder); }
    double now() { return h.clock.clock().monotonic(); }
    // Returns at the moment of release, so now() read straight afterwards is the time the click
    // was recorded.
    void tapOnce() {
        h.driver.touchDown(at);
        h.driver.wait(ui::TestDriver::kTapHold);
        h.driver.touchUp(at);
    }
};

TEST_F(DoubleTapViewTest, SingleTapIsReportedAfterTheWait) {
    tapOnce();
    const double up = now();
    ASSERT_EQ(recorder->clicks, std::vector<double>{up});
    // The wait is 0.4 from the release: nothing at 0.399, the report at exactly 0.4, and no repeat
    // in the next 5 seconds.
    h.clock.advance(0.399);
    EXPECT_TRUE(recorder->singles.empty());
    h.clock.advance(0.001);
    EXPECT_EQ(recorder->singles, std::vector<double>{up + 0.4});
    h.clock.advance(5);
    EXPECT_EQ(recorder->singles.size(), 1u);
    EXPECT_TRUE(recorder->doubles.empty());
}

TEST_F(DoubleTapViewTest, DoubleTapCancelsTheSingleReport) {
    tapOnce();
    const double first = now();
    h.driver.wait(ui::TestDriver::kDoubleTapGap);
    tapOnce();
    const double second = now();
    EXPECT_EQ(recorder->clicks, (std::vector<double>{first, second}));
    h.clock.advance(5);
    EXPECT_TRUE(recorder->singles.empty());
    // The double report waits 0.4 after the second release. The clock was advanced by 5 in one go,
    // so it has to show the due time while the report runs, or the recorded value would not match.
    EXPECT_EQ(recorder->doubles, std::vector<double>{second + 0.4});
}

TEST_F(DoubleTapViewTest, ThirdTapIsOnlyClicked) {
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            h.driver.wait(ui::TestDriver::kDoubleTapGap);
        }
        tapOnce();
    }
    const double third = now();
    h.clock.advance(5);
    EXPECT_EQ(recorder->clicks.size(), 3u);
    EXPECT_EQ(recorder->clicks.back(), third);
    EXPECT_TRUE(recorder->singles.empty());
    ASSERT_EQ(recorder->doubles.size(), 1u);
    // The report came earlier than 0.4 after the third release, so the third tap neither restarts
    // the wait nor adds a report of its own.
    EXPECT_LT(recorder->doubles.front(), third + 0.4);
}

TEST_F(DoubleTapViewTest, TapsFarApartAreTwoSingles) {
    tapOnce();
    // One second is longer than the 0.4 wait, so the first single is already reported when the
    // second tap begins.
    h.clock.advance(1);
    tapOnce();
    h.clock.advance(1);
    EXPECT_EQ(recorder->clicks.size(), 2u);
    EXPECT_EQ(recorder->singles.size(), 2u);
    EXPECT_TRUE(recorder->doubles.empty());
}

TEST_F(DoubleTapViewTest, PendingReportDiesWithTheViewOrGoesNowhereWithoutDelegate) {
    tapOnce();
    // The window and the fixture each own the view, so both must let go while the report is still
    // pending.
    view->removeFromSuperview();
    view.reset();
    h.clock.advance(1);
    EXPECT_TRUE(recorder->singles.empty());

    auto lonely = onWindow(std::make_shared<NQDoubleTapView>(ui::Rect(300, 300, 50, 50)));
    h.driver.tap(*lonely);
    h.clock.advance(1); // no delegate: nothing to tell, nothing breaks
    // The one click is from the first tap; the view without a delegate added none.
    EXPECT_EQ(recorder->clicks.size(), 1u);
}

} // namespace
