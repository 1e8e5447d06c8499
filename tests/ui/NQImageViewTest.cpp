/*
 * Checks how an NQImageView handles touches, its pressed cover and its title labels. The fixture
 * puts the picture inside a recording parent under the harness's root view, so a touch that the
 * picture passes on shows up in the parent's counters. Touches come mostly from the harness
 * driver, while the repeated start and the cancel are called on the picture directly. The title
 * test builds its own banner and needs no touches.
 */
#include "ui/NQImageView.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Touch.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

namespace {

// Records the touches that travel up to it.
class RecordingView : public ui::View {
public:
    using ui::View::View;
    void touchesBegan(const ui::TouchSet&, const ui::Event*) override { ++began; }
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

// Overrides the end callback alone, so the start falls to the base class's default.
class EndOnlyDelegate : public NQImageViewDelegate {
public:
    void NQImageViewTouchEnd(NQImageView* view) override { ended.push_back(view); }
    std::vector<NQImageView*> ended;
};

// Counts direct children by tag, so a second cover left behind would give 2, which a lookup
// returning one view could not reveal.
int coverCount(const ui::View& view) {
    int n = 0;
    for (const auto& child : view.subviews()) {
        n += child->tag() == NQImageView::kCoverTag ? 1 : 0;
    }
    return n;
}

class NQImageViewTest : public ::testing::Test {
protected:
    PopUpHarness h;
    std::shared_ptr<RecordingView> parent = std::make_shared<RecordingView>(ui::Rect(0, 0, 400, 400));
    std::shared_ptr<NQImageView> picture = std::make_shared<NQImageView>(ui::Rect(50, 50, 200, 100));

    void SetUp() override {
        h.root->view()->addSubview(parent);
        parent->addSubview(picture);
    }
};

TEST_F(NQImageViewTest, TakesTouchesAndPassesThemOnWithoutDelegate) {
    EXPECT_TRUE(picture->isUserInteractionEnabled());
    h.driver.tap(*picture);
    EXPECT_EQ(parent->began, 1);
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(coverCount(*picture), 0);
}

TEST_F(NQImageViewTest, CoverOnlyWhileTouchedAndOnlyOne) {
    picture->setIsNeedClickedShadowEffect(true);
    h.driver.touchDown(h.driver.windowPoint(*picture, {10, 10}));
    ASSERT_EQ(coverCount(*picture), 1);
    auto cover = picture->viewWithTag(NQImageView::kCoverTag);
    // The cover is laid out in the picture's own coordinates, hence the origin (0, 0) although the
    // picture sits at (50, 50) in its parent.
    EXPECT_EQ(cover->frame(), ui::Rect(0, 0, 200, 100));
    EXPECT_DOUBLE_EQ(cover->backgroundColor().alpha(), 0.4);
    EXPECT_TRUE(cover->clipsToBounds());
    // A second start without an end replaces the cover.
    picture->touchesBegan(ui::TouchSet(), nullptr);
    EXPECT_EQ(coverCount(*picture), 1);
    h.driver.touchUp(h.driver.windowPoint(*picture, {10, 10}));
    EXPECT_EQ(coverCount(*picture), 0);

    picture->touchesBegan(ui::TouchSet(), nullptr);
    picture->touchesCancelled(ui::TouchSet(), nullptr);
    EXPECT_EQ(coverCount(*picture), 0);

    picture->setIsNeedClickedShadowEffect(false);
    h.driver.touchDown(h.driver.windowPoint(*picture, {10, 10}));
    EXPECT_EQ(coverCount(*picture), 0);
    h.driver.touchUp(h.driver.windowPoint(*picture, {10, 10}));
}

TEST_F(NQImageViewTest, DelegateAnsweringOnlyTheEndSwallowsTheStart) {
    auto delegate = std::make_shared<EndOnlyDelegate>();
    picture->setDelegate(delegate);
    h.driver.tap(*picture);
    EXPECT_EQ(parent->began, 0);
    EXPECT_EQ(parent->ended, 0);
    ASSERT_EQ(delegate->ended.size(), 1u);
    EXPECT_EQ(delegate->ended[0], picture.get());

    // The delegate is held weakly: once it is gone, touches travel on again.
    delegate.reset();
    h.driver.tap(*picture);
    // The first tap left this counter at 0, so the 1 comes from the second tap alone.
    EXPECT_EQ(parent->began, 1);
}

TEST_F(NQImageViewTest, FocusTitleLines) {
    auto banner = std::make_shared<NQImageView>(ui::Rect(0, 0, 1024, 300));
    banner->addTitleLabel();
    ASSERT_TRUE(banner->mainLabel() && banner->subLabel() && banner->shadowImageView());
    // In a banner 300 tall the main label covers y 236 to 258 and the sub label 264 to 280,
    // leaving 6 between them and 20 below.
    EXPECT_EQ(banner->mainLabel()->frame(), ui::Rect(20, 236, 768, 22));
    EXPECT_EQ(banner->subLabel()->frame(), ui::Rect(20, 264, 768, 16));
    // Reads the height from the image itself, so bottom alignment is checked without tying the
    // test to the artwork's size.
    const double shadowHeight = banner->shadowImageView()->image()->size().height;
    EXPECT_GT(shadowHeight, 0);
    EXPECT_EQ(banner->shadowImageView()->frame(), ui::Rect(0, 300 - shadowHeight, 1024, shadowHeight));
    EXPECT_EQ(banner->mainLabel()->textColor(), ui::Color::whiteColor());
    EXPECT_DOUBLE_EQ(banner->mainLabel()->font().pointSize(), 22);
    EXPECT_DOUBLE_EQ(banner->subLabel()->font().pointSize(), 16);
    EXPECT_EQ(banner->subviews().size(), 3u);
}

} // namespace
