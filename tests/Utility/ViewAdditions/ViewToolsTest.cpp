/*
 * Checks the button and label factories of ViewTools and the wobble animation and rounded image of
 * NQWobble. The shorter button factories fill what they are not given from the normal title, so
 * each state has a title. The factories leave the frame empty, and the caller has to set it. A
 * wobble is two animations stored on the view's layer under fixed keys, which is how stopWobble
 * can find and remove them.
 */
#include "Utility/ViewAdditions/ViewTools.h"

#include "Utility/ViewAdditions/NQWobble.h"
#include "platform/foundation/ManualClock.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ViewTools, ButtonFactoriesFillEveryState) {
    ns::ManualClockScope clock;
    auto normal = ui::Image::imageWithColor(ui::Color::redColor(), {4, 4});
    auto down = ui::Image::imageWithColor(ui::Color::blueColor(), {4, 4});
    int clicks = 0;
    // Only the address of this variable matters: it identifies the target that hasTarget looks
    // for.
    int owner = 0;
    auto button = ViewTools::buttonWithTitleDownTitleNormalImgDownImgTargetClick(
        "确定", "按下", normal, down, &owner, [&](ui::Control*, const ui::Event*) { ++clicks; });
    EXPECT_EQ(button->frame(), ui::Rect());
    EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "确定");
    EXPECT_EQ(button->titleForState(ui::ControlStateHighlighted), "按下");
    // No disabled title or image was passed, so this state shows the normal ones, not those for
    // pressing.
    EXPECT_EQ(button->titleForState(ui::ControlStateDisabled), "确定");
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateDisabled), normal);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateHighlighted), down);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->hasTarget(&owner));
}

TEST(ViewTools, ShorterFactoriesRepeatTheTitle) {
    auto img = ui::Image::imageWithColor(ui::Color::redColor(), {4, 4});
    // A null target and a null click handler are accepted.
    auto a = ViewTools::buttonWithTitleNormalImgDownImgTargetClick("A", img, img, nullptr, nullptr);
    EXPECT_EQ(a->titleForState(ui::ControlStateHighlighted), "A");
    EXPECT_EQ(a->titleForState(ui::ControlStateDisabled), "A");
    auto b = ViewTools::buttonWithTitleDisableTitleNormalImgDownImgDisableImgTargetClick("B", "不可用", img, img, img,
                                                                                         nullptr, nullptr);
    // Only the disabled state gets the second title; pressing keeps the normal one.
    EXPECT_EQ(b->titleForState(ui::ControlStateHighlighted), "B");
    EXPECT_EQ(b->titleForState(ui::ControlStateDisabled), "不可用");
    auto c = ViewTools::buttonWithTitleNormalImgDownImgDisableImgTargetClick("C", img, img, nullptr, nullptr, nullptr);
    EXPECT_EQ(c->titleForState(ui::ControlStateDisabled), "C");
}

TEST(ViewTools, LabelFactory) {
    auto label = ViewTools::labelWithTextTextColorFont("标题", ui::Color::rgb255(57, 57, 57), ui::Font::systemFont(15));
    EXPECT_EQ(label->text(), "标题");
    EXPECT_EQ(label->textColor(), ui::Color::rgb255(57, 57, 57));
    EXPECT_DOUBLE_EQ(label->font().pointSize(), 15);
    EXPECT_EQ(label->backgroundColor(), ui::Color::clearColor());
    EXPECT_EQ(label->frame(), ui::Rect());
}

TEST(NQWobble, StartAndStopUnderTheirKeys) {
    ns::ManualClockScope clock;
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    NQWobble::startWobble(*view);
    auto rotation =
        std::dynamic_pointer_cast<ui::KeyframeAnimation>(view->layer()->animationForKey(NQWobble::kRotationKey));
    ASSERT_TRUE(rotation);
    EXPECT_EQ(rotation->keyPath(), "transform.rotation");
    // One way takes 0.1 seconds and the animation runs back again, so a full swing takes 0.2.
    EXPECT_DOUBLE_EQ(rotation->duration(), 0.1);
    EXPECT_TRUE(rotation->autoreverses());
    // Additive means the swing is added to the rotation the layer already has, instead of
    // replacing it.
    EXPECT_TRUE(rotation->isAdditive());
    // The repeat count is infinite, so the wobble does not end by itself and needs stopWobble.
    EXPECT_TRUE(std::isinf(rotation->repeatCount()));
    EXPECT_TRUE(view->layer()->animationForKey(NQWobble::kTranslationKey));
    NQWobble::stopWobble(*view);
    // No key may be left: a forgotten translation would keep the view moving.
    EXPECT_TRUE(view->layer()->animationKeys().empty());
}

TEST(NQWobble, RoundedImage) {
    const ui::Color red = ui::Color::redColor();
    auto image = NQWobble::roundedImageWithSizeColorRadius({20, 20}, &red, 5);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(10, 10), 0xFFFF0000u);
    // With radius 5 the corner arc is centred at (5, 5). The middle of this pixel, (0.5, 0.5), is
    // about 6.4 away and so falls outside.
    EXPECT_EQ(image->pixelAt(0, 0), 0u); // the corner is cut
    auto clear = NQWobble::roundedImageWithSizeColorRadius({20, 20}, nullptr, 5);
    // A null colour still gives an image, but a fully transparent one.
    EXPECT_EQ(clear->pixelAt(10, 10), 0u);
}

} // namespace
