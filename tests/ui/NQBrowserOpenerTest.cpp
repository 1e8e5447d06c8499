// Web addresses handed to the desktop's opener: a user is told when no browser could take one, whether the opener
// could not start or ended without a browser, and nothing is said when it opened the page.
#include "ui/NQBrowserOpener.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/URLOpener.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQAutocloseToastView.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace {

class NQBrowserOpenerTest : public ::testing::Test {
protected:
    // The notices shown since the test began, the newest's text.
    std::uint64_t notices() const { return NQAutocloseToastView::sharedView()->showCounter() - before; }
    std::string noticeText() const { return NQAutocloseToastView::sharedView()->lblToast()->text(); }
    // A stand-in opener that ends with `status`.
    std::string openerEndingWith(int status) {
        const std::string path = folder / ("opener-" + std::to_string(status));
        std::ofstream(path) << "#!/bin/sh\nexit " << status << "\n";
        ::chmod(path.c_str(), 0700);
        return path;
    }

    PopUpHarness app;
    testsupport::TempFolder folder;
    std::uint64_t before = NQAutocloseToastView::sharedView()->showCounter();
};

TEST_F(NQBrowserOpenerTest, AnOpenerThatCannotStartTellsTheUserAtOnce) {
    auto opener = std::make_shared<ui::RecordingURLOpener>();
    opener->answer = false;
    ns::ScopedOverride<ui::URLOpener> scope(opener);
    EXPECT_FALSE(nq_browser::open("http://ads.test/page"));
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(notices(), 1u);
    EXPECT_EQ(noticeText(), nq_browser::kNoBrowser);

    // An address the application refuses is no missing browser.
    EXPECT_FALSE(nq_browser::open("file:///etc/passwd"));
    EXPECT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(notices(), 1u);
}

TEST_F(NQBrowserOpenerTest, TheOpenersEndTellsWhetherABrowserTookThePage) {
    struct Case {
        std::string program;
        std::uint64_t notices;
    } cases[] = {
        {openerEndingWith(0), 0},       // a browser took it
        {openerEndingWith(3), 1},       // xdg-open found no browser
        {folder / "no-such-opener", 1}, // xdg-utils is not installed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        auto opener = std::make_shared<ui::URLOpener>();
        opener->setProgram(c.program);
        ns::ScopedOverride<ui::URLOpener> scope(opener);
        before = NQAutocloseToastView::sharedView()->showCounter();
        nq_browser::open("https://www.test/page");
        // The opener's end is told on the main loop (a notice that should not come gets a second to show).
        ns::RunLoop::main().runUntil([&] { return notices() > 0; }, c.notices > 0 ? 20 : 1);
        EXPECT_EQ(notices(), c.notices);
        if (c.notices > 0) {
            EXPECT_EQ(noticeText(), nq_browser::kNoBrowser);
        }
    }
}

} // namespace
