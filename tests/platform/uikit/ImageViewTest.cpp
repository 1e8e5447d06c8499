/*
 * Checks which image an image view shows as its highlight state, its frame animation and its URL
 * loads change. The fixture puts in a recording source and a manual clock, so the tests decide
 * when a load finishes and when time passes. Images are compared by shared pointer, so a check
 * asks for the very object that was handed in, not for one that looks alike.
 */
#include "platform/uikit/ImageView.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Image.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class ImageViewTest : public ::testing::Test {
protected:
    ns::ManualClockScope clock;
    // Declared before installed, whose initialiser reads it: members are built in declaration
    // order.
    std::shared_ptr<RecordingRemoteImageSource> source = std::make_shared<RecordingRemoteImageSource>();
    ns::ScopedOverride<RemoteImageSource> installed{source};
};

std::shared_ptr<Image> box(double w, double h) {
    return Image::imageWithColor(Color::redColor(), {w, h});
}

} // namespace

TEST_F(ImageViewTest, DefaultsAndImageSize) {
    auto image = box(30, 20);
    ImageView view(image);
    EXPECT_FALSE(view.isUserInteractionEnabled());
    EXPECT_EQ(view.frame(), Rect(0, 0, 30, 20));
    // The offered size is empty, yet the image's full 30 by 20 comes back: the offer does not cap
    // it.
    EXPECT_EQ(view.sizeThatFits({}), (Size{30, 20}));
    EXPECT_EQ(view.className(), "UIImageView");
}

TEST_F(ImageViewTest, HighlightedImageShowsOnlyWhenHighlightedAndSet) {
    auto normal = box(1, 1), lit = box(2, 2);
    ImageView view(normal);
    view.setHighlighted(true);
    EXPECT_EQ(view.displayedImage(), normal); // no highlighted image yet
    view.setHighlightedImage(lit);
    EXPECT_EQ(view.displayedImage(), lit);
    view.setHighlighted(false);
    EXPECT_EQ(view.displayedImage(), normal);
}

TEST_F(ImageViewTest, FrameAnimationRunsOnTheLoopClock) {
    std::vector<std::shared_ptr<Image>> frames;
    for (int i = 0; i < 10; ++i) {
        frames.push_back(box(1 + i, 1));
    }
    auto view = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
    view->setAnimationImages(frames);
    view->setAnimationDuration(1.5); // 10 frames in 1.5 s
    view->setAnimationRepeatCount(1);
    view->startAnimating();
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->displayedImage(), frames[0]);
    // Ten frames in 1.5 s give 0.15 s each: frame 1 shows at 0.15 s, frame 9 at 9 * 0.15 = 1.35 s,
    // and the single pass ends at 1.5 s.
    clock.advance(0.15);
    EXPECT_EQ(view->displayedImage(), frames[1]);
    clock.advance(0.15 * 8);
    EXPECT_EQ(view->displayedImage(), frames[9]);
    EXPECT_TRUE(view->isAnimating());
    clock.advance(0.15);
    EXPECT_FALSE(view->isAnimating()); // one pass done
    // No still image was set, so nothing is left to show once the frames stop.
    EXPECT_EQ(view->displayedImage(), nullptr);
}

TEST_F(ImageViewTest, EndlessAnimationStopsWhenAskedOrWhenTheViewGoes) {
    auto view = std::make_shared<ImageView>();
    view->setAnimationImages({box(1, 1), box(2, 2)});
    view->setAnimationDuration(1);
    view->startAnimating();
    // No repeat count was set, so the animation still runs after 100 passes of 1 s.
    clock.advance(100);
    EXPECT_TRUE(view->isAnimating());
    view->stopAnimating();
    EXPECT_FALSE(view->isAnimating());
    view->startAnimating();
    view.reset(); // the timer must not call into a dead view
    clock.advance(5);
}

TEST_F(ImageViewTest, UrlLoadShowsPlaceholderThenImage) {
    auto view = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
    auto placeholder = box(3, 3), picture = box(4, 4);
    view->setImageWithURL("http://img/poster.jpg", placeholder);
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_EQ(source->loads.size(), 1u);
    EXPECT_EQ(source->loads[0].url, "http://img/poster.jpg");
    // The index is the position in loads, in order of request.
    source->finish(0, picture);
    EXPECT_EQ(view->image(), picture);
}

TEST_F(ImageViewTest, NewLoadCancelsThePreviousOne) {
    auto view = std::make_shared<ImageView>();
    view->setImageWithURL("http://img/a.jpg");
    view->setImageWithURL("http://img/b.jpg");
    ASSERT_EQ(source->loads.size(), 2u);
    // Starting b has to cancel a, or a slow answer for a could later replace b's image.
    EXPECT_TRUE(source->loads[0].cancelled);
    EXPECT_FALSE(source->loads[1].cancelled);
    auto b = box(2, 2);
    source->finish(1, b);
    EXPECT_EQ(view->image(), b);
}

TEST_F(ImageViewTest, LateImageForADeadViewIsDropped) {
    auto view = std::make_shared<ImageView>();
    view->setImageWithURL("http://img/a.jpg");
    auto completion = source->loads[0].completion; // keep it callable after the view is gone
    view.reset();
    EXPECT_TRUE(source->loads[0].cancelled); // the view cancels its load when it goes
    completion(box(1, 1));                   // a source that answers anyway must not crash
}

TEST_F(ImageViewTest, FailedLoadKeepsThePlaceholder) {
    auto view = std::make_shared<ImageView>();
    auto placeholder = box(3, 3);
    view->setImageWithURL("http://img/missing.jpg", placeholder);
    // A null image stands for a failed load, and the view must not take it as its new image.
    source->finish(0, nullptr);
    EXPECT_EQ(view->image(), placeholder);
}

// Uses TEST and not the fixture, so no recording source is installed and the default one gets the
// request. The clock runs until idle before the check, so an answer that was merely queued on it
// would have arrived by then.
TEST(ImageViewDefaultSourceTest, WithoutANetworkLayerNothingArrives) {
    ns::ManualClockScope clock;
    auto view = std::make_shared<ImageView>();
    auto placeholder = Image::imageWithColor(Color::blueColor(), {2, 2});
    view->setImageWithURL("http://img/a.jpg", placeholder);
    clock.runUntilIdle();
    EXPECT_EQ(view->image(), placeholder);
}
