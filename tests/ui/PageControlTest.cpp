/*
 * Checks how NQPageControl builds, places and paints its row of dots. Each test makes its own
 * control in a 200 by 20 frame, drives it through its setters and reads the result back from the
 * subviews. Dots are found by tag and the row is boiled down to a string such as "aii", so one
 * comparison shows which dot is active. Setting the page count rebuilds the dots, while a change
 * of page or an explicit update repaints those already there.
 */
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "ui/NQPageControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ui::Rect;

// Searches direct subviews only, so a tag on the control itself can't be taken for a dot. Answers
// null when no image view carries page + 1.
std::shared_ptr<ui::ImageView> dot(NQPageControl& control, int page) {
    for (const auto& view : control.subviews()) {
        if (view->tag() == page + 1) {
            return std::dynamic_pointer_cast<ui::ImageView>(view);
        }
    }
    return nullptr;
}

// "a" for the active picture, "i" for the inactive one, one letter a dot.
std::string looks(NQPageControl& control, const std::string& active = "index_dot_active") {
    std::string out;
    for (int i = 0; i < control.numberOfPages(); ++i) {
        auto view = dot(control, i);
        // A missing dot or one without a picture also reads as "i", so the inactive picture's name
        // has to be checked separately.
        out += view && view->image() && view->image()->name() == active ? 'a' : 'i';
    }
    return out;
}

TEST(NQPageControlTest, StartsEmptyWithSixteenPointDots) {
    NQPageControl control(Rect(0, 0, 200, 20));
    EXPECT_EQ(control.numberOfPages(), 0);
    EXPECT_EQ(control.currentPage(), 0);
    EXPECT_EQ(control.diameter(), 16);
    EXPECT_EQ(control.space(), 16);
    EXPECT_TRUE(control.subviews().empty());
}

TEST(NQPageControlTest, DotsAreCentredWithOneTrailingGap) {
    NQPageControl control(Rect(0, 0, 200, 20));
    control.setTag(1); // the owner's tag must not hide the first dot
    control.setNumberOfPages(3);
    ASSERT_EQ(control.subviews().size(), 3u);
    std::vector<Rect> frames;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dot(control, i));
        frames.push_back(dot(control, i)->frame());
    }
    // Each dot takes its diameter plus a gap, the last one too: 3 * (16 + 16) = 96, so the row
    // starts at (200 - 96) / 2 = 52 and steps by 32.
    EXPECT_EQ(frames, (std::vector<Rect>{Rect(52, 2, 16, 16), Rect(84, 2, 16, 16), Rect(116, 2, 16, 16)}));
    EXPECT_EQ(looks(control), "aii");
    EXPECT_EQ(dot(control, 1)->image()->name(), "index_dot_inactive");

    // Size and gap re-lay the row at once.
    control.setDiameter(10);
    control.setSpace(4);
    // Now 3 * (10 + 4) = 42 gives (200 - 42) / 2 = 79, and the third dot is at 79 + 2 * 14 = 107.
    EXPECT_EQ(dot(control, 0)->frame(), Rect(79, 5, 10, 10));
    EXPECT_EQ(dot(control, 2)->frame(), Rect(107, 5, 10, 10));
}

TEST(NQPageControlTest, CurrentPageMovesTheActiveDotAndOutsideThePagesNoneIsActive) {
    NQPageControl control(Rect(0, 0, 200, 20));
    control.setNumberOfPages(4);
    // 4 is one past the last page. The index is stored even when it matches no dot, and the
    // closing 1 shows that a valid page lights its dot again.
    const std::vector<std::pair<int, std::string>> cases = {{2, "iiai"}, {3, "iiia"},  {0, "aiii"},
                                                            {4, "iiii"}, {-1, "iiii"}, {1, "iaii"}};
    for (const auto& [page, expected] : cases) {
        control.setCurrentPage(page);
        EXPECT_EQ(control.currentPage(), page);
        EXPECT_EQ(looks(control), expected) << "page " << page;
    }
}

TEST(NQPageControlTest, SettingTheCountReplacesTheDots) {
    NQPageControl control(Rect(0, 0, 200, 20));
    auto stranger = std::make_shared<ui::View>(Rect(0, 0, 5, 5));
    control.addSubview(stranger);
    control.setNumberOfPages(5);
    EXPECT_EQ(control.subviews().size(), 5u); // everything else is cleared too
    EXPECT_FALSE(stranger->superview());

    control.setNumberOfPages(2);
    ASSERT_EQ(control.subviews().size(), 2u);
    EXPECT_EQ(control.subviews()[1]->tag(), 2);
    EXPECT_EQ(looks(control), "ai");

    control.setNumberOfPages(0);
    EXPECT_TRUE(control.subviews().empty());

    // A single page is one centred dot.
    control.setNumberOfPages(1);
    ASSERT_TRUE(dot(control, 0));
    // The trailing gap counts here as well: (200 - 32) / 2 = 84, not the 92 that would centre the
    // dot alone.
    EXPECT_EQ(dot(control, 0)->frame(), Rect(84, 2, 16, 16));
}

TEST(NQPageControlTest, PictureNamesApplyAtTheNextUpdateAndBlankKeepsTheDefault) {
    NQPageControl control(Rect(0, 0, 200, 20));
    control.setNumberOfPages(2);
    control.setDotActiveImageName("md_to_top");
    control.setDotInactiveImageName("md_to_top_click");
    EXPECT_EQ(dot(control, 0)->image()->name(), "index_dot_active"); // not yet
    control.updateDots();
    EXPECT_EQ(dot(control, 0)->image()->name(), "md_to_top");
    EXPECT_EQ(dot(control, 1)->image()->name(), "md_to_top_click");

    for (const std::string blank : {"", "(null)", "  \n"}) {
        control.setDotActiveImageName(blank);
        control.setDotInactiveImageName(blank);
        control.setCurrentPage(1);
        // The getter gives back the blank as it was set; the default name is put in only when the
        // picture is chosen.
        EXPECT_EQ(control.dotActiveImageName(), blank);
        EXPECT_EQ(dot(control, 1)->image()->name(), "index_dot_active") << '"' << blank << '"';
        EXPECT_EQ(dot(control, 0)->image()->name(), "index_dot_inactive");
        // Going back to page 0 makes the next round's move to page 1 a real change.
        control.setCurrentPage(0);
    }
    // The default pictures have their size entries (16-point dots).
    EXPECT_EQ(dot(control, 0)->image()->size(), (ui::Size{16, 16}));
}

} // namespace
