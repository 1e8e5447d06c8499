#pragma once

// MyQiroViewController: the user's own page, pushed on the navigator of the shown tab page. A 180-point master
// column (the user panel on top, seven item rows, the rating button) and the chosen item's view on the right:
// membership, favourites, follows, settings, QR scan, feedback, about. Each choice builds the item's view anew
// and releases the others. "jumpToMyQiro" chooses the QR scan; a login or logout redraws row 0's icon.
//
// Made with ns::make (observers and delegates are set up once owned). Main thread only.

#include "Player/code/MyPage/NQFollowView.h"
#include "Player/code/MyPage/Services/BulletinView.h"
#include "Player/code/MyPage/SettingView.h"
#include "Player/code/PageBase/CommonViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "ui/NQAddLoadingDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
} // namespace ui
class FeedbackView;
class NQScanningView;
class NQUserInfoView;
class NQVipPurchaseView;

class MyQiroViewController : public CommonViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public NQFollowViewDelegate,
                             public SettingViewDelegate,
                             public NQBulletinViewDelegate,
                             public NQAddLoadingDelegate,
                             public ns::Object {
public:
    static constexpr const char* kTitle = "我的悦映";
    static constexpr int kItemCount = 7;
    static constexpr double kMasterWidth = 180;
    static constexpr double kUserPanelHeight = 282;
    static constexpr double kRowHeight = 44;
    static constexpr const char* kLoginFirstText = "请先登陆";

    // Where the rating button sends the user: the store host and the app's id there (configuration); without
    // either the button says the page is not available.
    struct Settings {
        std::string storeHost;
        std::string appId;
    };
    static const Settings& settings();
    static void setSettings(Settings settings);

    MyQiroViewController();
    ~MyQiroViewController() override;
    std::string className() const override { return "MyQiroViewController"; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    int masterSelectedIndex() const { return masterSelectedIndex_; }
    void setMasterSelectedIndex(int row);
    void resetMaskTableViewDataSource();
    void reloadMaskTableView();
    void jumpToMyQiro();
    void backToNav();
    // What the rating button says when no store app id is configured.
    static constexpr const char* kRatingUnavailable = "评分页面暂不可用";
    // The store page of the app, as the rating button opens it.
    static std::string ratingUrl(bool systemSevenOrLater);
    void ratingAction();

    const std::shared_ptr<ui::View>& masterView() const { return masterView_; }
    const std::shared_ptr<NQUserInfoView>& userInfoView() const { return userInfoView_; }
    const std::shared_ptr<ui::TableView>& masterTableView() const { return masterTableView_; }
    const std::shared_ptr<ui::ImageView>& slideImageView() const { return slideImageView_; }
    const std::shared_ptr<ui::Button>& ratingButton() const { return ratingButton_; }
    const std::shared_ptr<ui::View>& detailView() const { return detailView_; }
    const std::shared_ptr<NQVipPurchaseView>& vipPurchaseView() const { return vipPurchaseView_; }
    const std::shared_ptr<NQFollowView>& followView() const { return followView_; }
    const std::shared_ptr<SettingView>& settingView() const { return settingView_; }
    const std::shared_ptr<NQScanningView>& scanningView() const { return scanningView_; }
    const std::shared_ptr<FeedbackView>& feedbackView() const { return feedbackView_; }
    const std::shared_ptr<BulletinView>& aboutView() const { return aboutView_; }
    const std::vector<std::string>& imageNormalArray() const { return imageNormalArray_; }
    const std::vector<std::string>& imageSelectedArray() const { return imageSelectedArray_; }

    // Loading and tips of the item views.
    void addLoading(int loadingType) override;
    void addScreenLoading(int loadingType) override;
    void removeLoading() override;
    void showTip(const std::string& text) override;

    // The item list.
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;

protected:
    void didMake() override;

private:
    void releaseItemViews();
    void setRowIcon(int row, bool chosen);
    std::shared_ptr<ui::View> makeItemView(int row);

    std::shared_ptr<ui::View> masterView_;
    std::shared_ptr<NQUserInfoView> userInfoView_;
    std::shared_ptr<ui::TableView> masterTableView_;
    std::shared_ptr<ui::ImageView> slideImageView_;
    std::shared_ptr<ui::Button> ratingButton_;
    std::shared_ptr<ui::Button> btnBack_;
    std::shared_ptr<ui::View> detailView_;
    std::shared_ptr<NQVipPurchaseView> vipPurchaseView_;
    std::shared_ptr<NQFollowView> followView_;
    std::shared_ptr<SettingView> settingView_;
    std::shared_ptr<NQScanningView> scanningView_;
    std::shared_ptr<FeedbackView> feedbackView_;
    std::shared_ptr<BulletinView> aboutView_;
    std::vector<std::string> imageNormalArray_;
    std::vector<std::string> imageSelectedArray_;
    int masterSelectedIndex_ = -1;
};
