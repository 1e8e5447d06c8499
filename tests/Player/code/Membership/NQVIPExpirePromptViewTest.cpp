// The membership-expiry banner: the member's and the logged-out looks (icon, the larger blue "登录"), and where
// its tap area and cross report.

#include "Player/code/Membership/NQVIPExpirePromptView.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"

#include <gtest/gtest.h>

namespace {

using membershiptest::MembershipTest;

// Checks the banner's two looks and records what it reports to its delegate. The flag given at
// creation chooses the look, and shown() connects the host before the banner goes into the window.
// Taps are sent to the two buttons directly, and the host writes them down in the order they
// arrive, so one comparison covers both the target and the sequence.
class BannerHost : public NQVIPExpirePromptViewDelegate {
public:
    void renewButtonClicked(NQVIPExpirePromptView*) override { heard.push_back("renew"); }
    void closeVIPExpirePromptViewButtonClicked(NQVIPExpirePromptView*) override { heard.push_back("close"); }
    std::vector<std::string> heard;
};

class BannerTest : public MembershipTest {
protected:
    // The banner lies at the right of a page 1024 wide (674 + 350).
    std::shared_ptr<NQVIPExpirePromptView> shown(const std::string& title, bool login) {
        auto banner = ns::make<NQVIPExpirePromptView>(ui::Rect(674, 56, 350, 48), title, login);
        banner->setDelegate(host);
        // The home page's light background beneath.
        window->rootViewController()->view()->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
        window->rootViewController()->view()->addSubview(banner);
        return banner;
    }
    // Owned by the fixture, so the host lives through the taps whatever hold the banner keeps on
    // its delegate.
    std::shared_ptr<BannerHost> host = std::make_shared<BannerHost>();
};

TEST_F(BannerTest, TheMembersBannerIsWhiteTextOnTheDarkPanel) {
    auto banner = shown("会员服务即将到期，点击续费。", true);
    EXPECT_FALSE(banner->iconImageView());
    EXPECT_EQ(banner->titleLabel()->text(), "会员服务即将到期，点击续费。");
    EXPECT_DOUBLE_EQ(banner->titleLabel()->frame().minX(), 10);
    // 10 + 305 = 315: the title ends where the tap area does, and the remaining 35 points of the
    // 350 stay outside it.
    EXPECT_DOUBLE_EQ(banner->titleLabel()->frame().width(), 305);
    const auto& text = *banner->titleLabel()->attributedText();
    EXPECT_TRUE(text.colorAt(0) == ui::Color::whiteColor());
    EXPECT_DOUBLE_EQ(text.fontAt(0).pointSize(), 15);
    EXPECT_EQ(banner->actionButton()->frame(), ui::Rect(0, 0, 315, 48));
    EXPECT_DOUBLE_EQ(banner->redArrowImageView()->frame().minX(), 100);
    EXPECT_TRUE(banner->clipsToBounds());
    snapshot("vip-expire-banner.png", 0, 0);

    banner->actionButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    banner->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(host->heard, (std::vector<std::string>{"renew", "close"}));
}

TEST_F(BannerTest, TheLoginInvitationHasItsIconAndALargerBlueLogin) {
    auto banner = shown("登录看片更流畅，下载更快。", false);
    ASSERT_TRUE(banner->iconImageView());
    // With an icon the title moves behind it, instead of starting at 10 as in the member's look.
    EXPECT_DOUBLE_EQ(banner->titleLabel()->frame().minX(), banner->iconImageView()->frame().maxX() + 10);
    const auto& text = *banner->titleLabel()->attributedText();
    // The indexes count characters, not bytes: 0 and 1 are "登录", blue and 19 points, and 2 is the
    // first character after it, back to white and 15 points.
    EXPECT_TRUE(text.colorAt(0) == ui::Color::rgb255(0, 160, 233));
    EXPECT_DOUBLE_EQ(text.fontAt(1).pointSize(), 19);
    EXPECT_TRUE(text.colorAt(2) == ui::Color::whiteColor());
    EXPECT_DOUBLE_EQ(text.fontAt(2).pointSize(), 15);
    snapshot("vip-login-banner.png", 0, 0);
    // A server text without the word has nothing highlighted.
    auto other = shown("欢迎回来", false);
    EXPECT_TRUE(other->titleLabel()->attributedText()->colorAt(0) == ui::Color::whiteColor());
}

} // namespace
