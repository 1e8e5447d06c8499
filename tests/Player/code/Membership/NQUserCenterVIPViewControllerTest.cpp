// The user centre's membership page: the level it opens on, the segments switching the numbered privilege list,
// and no request whatever the network.

#include "Player/code/Membership/NQUserCenterVIPViewController.h"

#include "Player/code/Membership/NQVipPurchaseView.h"
#include "Player/code/Membership/NQVipPurchaseViewController.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Utility/NetworkReachability.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "tests/Player/code/Membership/MembershipTestSupport.h"
#include "ui/NQUI7SgementedControl.h"

#include <gtest/gtest.h>

namespace {

using membershiptest::MembershipTest;

// The texts of row i: its number and its privilege (the cell's own empty label left out).
std::vector<std::string> rowTexts(const NQVIPPrivilegeView& list, int row) {
    std::vector<std::string> texts;
    if (auto cell = list.privilegeCellAtIndex(row)) {
        for (const auto& view : cell->contentView()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty()) {
                texts.push_back(label->text());
            }
        }
    }
    return texts;
}

TEST_F(MembershipTest, TheMembershipPageListsEachLevelsPrivilegesWithoutAsking) {
    auto popUp = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
    auto page = ns::make<NQUserCenterVIPViewController>(0);
    service.clearRequestLog();
    popUp->showWithRootViewControllerWithAnimated(page, false);
    EXPECT_EQ(page->lblTitle()->text(), "开通会员服务");
    const auto& view = page->vipView();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->segmented()->isHidden());
    EXPECT_EQ(view->segmented()->selectedSegmentIndex(), 0);
    auto& list = *view->privilegeView();
    EXPECT_EQ(list.titleLabel()->text(), "VIP会员特权");
    EXPECT_EQ(list.tableViewNumberOfRowsInSection(nullptr, 0), 5);
    EXPECT_EQ(rowTexts(list, 0), (std::vector<std::string>{"1. ", "会员独享免费片库"}));
    EXPECT_EQ(rowTexts(list, 4), (std::vector<std::string>{"5. ", "高速播放通道"}));
    EXPECT_FALSE(list.privilegeCellAtIndex(5));
    EXPECT_TRUE(snapshot("vip-user-centre.png", 512, 500));

    view->segmented()->setSelectedSegmentIndex(1);
    view->segementAction();
    EXPECT_EQ(list.titleLabel()->text(), "高级VIP会员特权");
    EXPECT_EQ(rowTexts(list, 0), (std::vector<std::string>{"1. ", "TV端畅享全频道视频"}));
    view->segmented()->setSelectedSegmentIndex(0);
    view->segementAction();
    EXPECT_EQ(list.titleLabel()->text(), "VIP会员特权");

    // Opened on the senior level; no request either way.
    auto senior = ns::make<NQUserCenterVIPViewController>(1);
    popUp->showWithRootViewControllerWithAnimated(senior, false);
    EXPECT_EQ(senior->vipView()->privilegeView()->titleLabel()->text(), "高级VIP会员特权");
    EXPECT_TRUE(service.requestLog().empty());
}

// The two pop-ups no page opens: the membership page drawn at 0.85 on the tab asked for, and the privileges'
// introduction, which needs no network and says once when there is none.
TEST_F(MembershipTest, TheUnopenedMembershipPopUps) {
    auto popUp = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, 697, 603));
    auto purchase = ns::make<NQVipPurchaseViewController>(1);
    popUp->showWithRootViewControllerWithAnimated(purchase, false);
    EXPECT_EQ(purchase->lblTitle()->text(), "开通会员服务");
    ASSERT_TRUE(purchase->vipPurchaseView());
    EXPECT_DOUBLE_EQ(purchase->vipPurchaseView()->interfaceScale(), 0.85);
    EXPECT_EQ(purchase->vipPurchaseView()->frame().size.width, 677);

    reachability->setFlags(0);
    int prompts = 0;
    NetworkReachability::setOutOfServicePrompt([&prompts](bool) { ++prompts; });
    auto list = ns::make<NQVIPServiceListViewController>();
    popUp->showWithRootViewControllerWithAnimated(list, false);
    NetworkReachability::setOutOfServicePrompt({});
    EXPECT_EQ(prompts, 1) << "the no-network prompt, once";
    const std::string tree = ui::TestDriver::dumpTree(*list->view());
    EXPECT_NE(tree.find("会员特权简介"), std::string::npos);
    EXPECT_NE(tree.find("3、会员频道中标识VIP的内容全部为当下实时热播的最新电影、电视剧；"), std::string::npos) << tree;
}

} // namespace
