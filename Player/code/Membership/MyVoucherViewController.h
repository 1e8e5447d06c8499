#pragma once
// MyVoucherViewController: the logged-in user's movie vouchers, the page of a navigator pop-up: column headers
// over a list of voucher batches, 20 a page, the next page asked for when the list is scrolled to its end. A first
// page without batches shows the empty state: its text, the service's lines and picture and, for a user who is no
// member, "加入会员", which opens the membership pop-up. "立即使用" opens the paid-film channel. Both close the page
// through the delegate.
//
// A logged-in user without a stored record is asked for; a refresh that brings none leaves the headers alone and
// removes the loading view. A logged-out user sees the headers alone.
//
// Holds the delegate weakly; every answer holds the page weakly. Thread: main thread only.
#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "Player/code/Membership/MovieVoucherRecords.h"
#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/uikit/TableView.h"
#include "ui/NQDropDownRefreshViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class NQDropDownRefreshTableView;
class NQPopVipPreView;
class NQUserCenterEngine;
class UserInfo;

class MyVoucherViewControllerDelegate {
public:
    virtual ~MyVoucherViewControllerDelegate() = default;
    // Close the pop-up that holds the page.
    virtual void closeVoucher() {}
};

class MyVoucherViewController : public CommonPopViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public NQUserCenterEngineDelegate,
                                public NQDropDownRefreshViewDelegate,
                                public NQFinishVipPreviewDelegate {
public:
    static constexpr const char* kPageSize = "20";
    static constexpr const char* kEmptyText = "暂无观影券历史记录";
    static constexpr const char* kVoucherChannel = "1000";
    static constexpr double kRowHeight = 54;

    MyVoucherViewController();
    ~MyVoucherViewController() override;
    std::string className() const override { return "MyVoucherViewController"; }

    std::shared_ptr<MyVoucherViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MyVoucherViewControllerDelegate> d) { delegate_ = std::move(d); }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    void regetVoucherList();
    void requestVoucherList();
    void showErrorView(bool show);
    void configureErrorViewItems();
    void useButtonAction(ui::Button* sender);
    void inviteButtonAction(ui::Button* sender);
    void getUserInfo();

    int page() const { return page_; }
    int currentPageSize() const { return currentPageSize_; }
    int totalSize() const { return totalSize_; }
    const std::vector<std::shared_ptr<MovieVoucherTicketShows>>& itemArray() const { return itemArray_; }
    const std::shared_ptr<MovieVoucherListModel>& voucherModel() const { return voucherModel_; }
    const std::shared_ptr<NQDropDownRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::View>& topView() const { return topView_; }
    const std::shared_ptr<ui::View>& errorView() const { return errorView_; }
    const std::shared_ptr<ui::Label>& emptyLabel() const { return emptyLabel_; }
    const std::vector<std::shared_ptr<ui::Label>>& severInfoArray() const { return severInfoArray_; }
    const std::shared_ptr<ui::ImageView>& emptyImageView() const { return emptyImageView_; }
    const std::shared_ptr<ui::Button>& inviteButton() const { return inviteButton_; }

    // The list.
    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    bool isNeedRefresh() override;
    void DropDownRefreshViewLoadData() override;
    void NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine& engine,
                                                      std::shared_ptr<UserInfo> info) override;

private:
    bool isMember() const;
    void endPageLoad();

    std::weak_ptr<MyVoucherViewControllerDelegate> delegate_;
    std::shared_ptr<NQDropDownRefreshTableView> tableView_;
    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::View> errorView_;
    std::shared_ptr<ui::ImageView> emptyImageView_;
    std::shared_ptr<ui::Button> inviteButton_;
    std::shared_ptr<ui::Label> emptyLabel_;
    std::vector<std::shared_ptr<ui::Label>> severInfoArray_;
    std::vector<std::shared_ptr<MovieVoucherTicketShows>> itemArray_;
    std::shared_ptr<MovieVoucherListModel> voucherModel_;
    std::shared_ptr<UserInfo> userInfo_;
    std::shared_ptr<NQUserCenterEngine> userCenterEngine_;
    std::shared_ptr<NQPopVipPreView> vipPopView_;
    int page_ = 0;
    int currentPageSize_ = 0;
    int totalSize_ = 0;
    double gap_nameAndNumber_ = 182;
    double gap_numberAndDate_ = 92;
    double gap_dateAndvariable_ = 120;
    double gap_variableAndUse_ = 133;
};
