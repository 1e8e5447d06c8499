#include "platform/foundation/ManualClock.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PangoTextMeasurer.h"
#include "platform/uikit/View.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace ui;

namespace {

// The pinned fonts fall back to the colour emoji font for what the CJK font lacks: an emoji is drawn in
// colour, not as a black box or outline, and CJK text stays black.
TEST(EmojiTest, EmojiDrawInColourAfterThePinnedCjkFont) {
    ns::ManualClockScope clock;
    auto window = std::make_shared<View>(Rect(0, 0, 768, 1024));
    auto root = std::make_shared<View>(Rect(0, 0, 1024, 768));
    root->setBackgroundColor(Color::whiteColor());
    root->setCenter({384, 512});
    root->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    window->addSubview(root);
    auto emoji = std::make_shared<Label>(Rect(0, 0, 200, 80));
    emoji->setFont(Font::systemFont(48));
    emoji->setText("🍎");
    root->addSubview(emoji);
    auto cjk = std::make_shared<Label>(Rect(0, 100, 200, 80));
    cjk->setFont(Font::systemFont(48));
    cjk->setText("苹果");
    root->addSubview(cjk);
    render::Renderer renderer;
    renderer.setRoot(window);
    renderer.render();
    auto colourful = [&](int top) {
        int n = 0;
        for (int y = top; y < top + 80; ++y) {
            for (int x = 0; x < 200; ++x) {
                std::uint32_t p = renderer.pixelAt(x, y);
                int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                n += std::max({r, g, b}) - std::min({r, g, b}) > 80 ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(colourful(0), 200);
    EXPECT_EQ(colourful(100), 0);
}

} // namespace
