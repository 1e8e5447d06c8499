#pragma once
// NQVipPurchaseView: the membership page, one view with the two packages as tabs (0 mobile, 1 TV). For the tab
// shown: the package's promotion picture (asked of the service once per tab and kept), the member video list (one
// answer for both tabs, kept once it has blocks) and the privilege strip built into the client. Without network
// a reload view replaces the page. Sizes scale by interfaceScale, fixed at creation: 1.0 for a frame wider than
// 700 points, else 0.85. Opening a channel, a detail or the player from the list tells vipDelegate
// closeVipPreviewAndPlayer (set only inside the player's membership pop-up).
//
// Holds both delegates weakly; every answer holds the view weakly. Thread: main thread only.
#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/Membership/NQVipVideoListView.h"
#include "Player/code/Membership/VipPrivilegeRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/View.h"
#include "ui/NQAddLoadingDelegate.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
} // namespace ui
class NQVipControlButton;

class NQVipPurchaseView : public ui::View,
                          public ns::Object,
                          public NQVipVideoListViewDelegate,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate {
public:
    using Privilege = std::pair<std::string, std::string>; // text, icon image name

    explicit NQVipPurchaseView(const ui::Rect& frame);
    ~NQVipPurchaseView() override;
    std::string className() const override { return "NQVipPurchaseView"; }

    std::shared_ptr<NQAddLoadingDelegate> loadingDelegate() const { return loadingDelegate_.lock(); }
    void setLoadingDelegate(std::weak_ptr<NQAddLoadingDelegate> d) { loadingDelegate_ = std::move(d); }
    std::shared_ptr<NQFinishVipPreviewDelegate> vipDelegate() const { return vipDelegate_.lock(); }
    void setVipDelegate(std::weak_ptr<NQFinishVipPreviewDelegate> d) { vipDelegate_ = std::move(d); }

    // Selects the tab and loads it.
    void loadViewWithType(int type);
    void controlButtonAction(ui::Button* sender);
    void reloadFailRequestData();

    // The privileges of a tab, in display order, and the strip's title.
    static const std::vector<Privilege>& privilegesOfTab(int type);
    static std::string privilegeTitleOfTab(int type);

    int selectedVipType() const { return selectedVipType_; }
    double interfaceScale() const { return interfaceScale_; }
    const std::shared_ptr<NQVIPPrivilegeModel>& vipPrivilegeModel() const { return vipPrivilegeModel_; }
    const std::shared_ptr<NQVIPPrivilegeModel>& superVipPrivilegeModel() const { return superVipPrivilegeModel_; }
    const std::shared_ptr<NQVipVideoListModel>& vipVideoListModel() const { return vipVideoListModel_; }
    const std::vector<Privilege>& vipPrivilegeList() const { return vipPrivilegeList_; }
    const std::shared_ptr<NQVipControlButton>& vipControlButton() const { return vipControlButton_; }
    const std::shared_ptr<NQVipControlButton>& seniorVipControlButton() const { return seniorVipControlButton_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::ImageView>& promotionView() const { return promotionView_; }
    const std::shared_ptr<NQVipVideoListView>& vipVideoListView() const { return vipVideoListView_; }
    const std::shared_ptr<ui::Label>& vipPrivilegeTitleLabel() const { return vipPrivilegeTitleLabel_; }
    const std::shared_ptr<ui::TableView>& vipPrivilegeListView() const { return vipPrivilegeListView_; }
    // Null until the first load without network.
    const std::shared_ptr<ui::View>& viewRequestFail() const { return viewRequestFail_; }
    const std::shared_ptr<ui::Button>& reloadButton() const { return reloadButton_; }

    // The list's jumps.
    void pushToSubchannelViewControllerWithCidTitle(const std::string& cid, const std::string& title) override;
    void showMovieDetailViewSuccess() override;

    // The privilege strip.
    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;

protected:
    void didMake() override;

private:
    void reloadControlButtons();
    void reloadVipPromotionViewWithRequest(bool request);
    void requestVipPrivilegeInfo(bool senior);
    void reloadVipVideoListViewWithRequest(bool request);
    void requestVipVideoList();
    // Gives the list the height of its blocks and moves the privileges below it.
    void fitVideoList();
    void reloadVipPrivilegeListView();
    void showRequestFailView();
    void hideRequestFailView();
    void tellCloseVipPreviewAndPlayer();

    std::weak_ptr<NQAddLoadingDelegate> loadingDelegate_;
    std::weak_ptr<NQFinishVipPreviewDelegate> vipDelegate_;
    int selectedVipType_ = 0;
    double interfaceScale_ = 1.0;
    std::shared_ptr<NQVIPPrivilegeModel> vipPrivilegeModel_;
    std::shared_ptr<NQVIPPrivilegeModel> superVipPrivilegeModel_;
    std::shared_ptr<NQVipVideoListModel> vipVideoListModel_;
    std::vector<Privilege> vipPrivilegeList_;
    std::shared_ptr<NQVipControlButton> vipControlButton_;
    std::shared_ptr<NQVipControlButton> seniorVipControlButton_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> promotionView_;
    std::shared_ptr<NQVipVideoListView> vipVideoListView_;
    std::shared_ptr<ui::Label> vipPrivilegeTitleLabel_;
    std::shared_ptr<ui::TableView> vipPrivilegeListView_;
    std::shared_ptr<ui::View> viewRequestFail_;
    std::shared_ptr<ui::Button> reloadButton_;
};
