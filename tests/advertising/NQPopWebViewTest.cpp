// The web pop-up of an ad's click target: an http page starts loading as the pop-up is made (its load's start
// finds the indicator there); any other scheme loads nothing.

#include "advertising/NQPopWebView.h"

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/WebView.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(NQPopWebView, AnHttpTargetLoadsWithItsIndicatorAndOtherSchemesNothing) {
    PopUpHarness h;
    const struct {
        const char* url;
        bool loads;
    } cases[] = {{"http://ads.test/landing.html", true}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto view = NQPopWebView::create(ui::Rect(0, 0, 600, 400), c.url);
        ASSERT_TRUE(view->indicatorView());
        EXPECT_EQ(view->webView()->request().url == c.url, c.loads);
    }
}

} // namespace
