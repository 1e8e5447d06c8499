#pragma once
// The root tab bar of the app: the window's root controller for the app's whole life. It never shows the
// platform's tab bar; it draws its own bottom bar (1024 x 60 at y 708) with three fixed buttons (home page, charts,
// download centre) and one button per channel of the service's channel list, followed by the live page and the
// topics page; with more than eight channel buttons the eighth becomes a more button that opens a panel with the
// rest. Every button stands for one page navigator; pressing it makes that navigator the controller's only view
// controller, so selectedIndex is always 0.
//
// Button tags carry the addressing: 100 home, 101 charts, 102 download centre (viewControllerArray entries 0-2),
// 103 + D channel button D (entry 3 + D; the more button when D = 7 and there are more than eight channels),
// 200 + k entry k of the more panel (moreControllerArray entry k, channel 7 + k).
//
// The bar joins the view when the boot screen ends (bootingShowFinishedNotification), which also marks the boot as
// finished on the app delegate, checks for an upgrade, starts the network-state notifier and hands a launch push
// to the jump dispatcher. The channel list (URL module 9) is loaded once, at creation; without a list the 18
// default channels stand in.
//
// Thread: main thread. Request answers and notifications reach it through weak guards.
#include "platform/foundation/Subscription.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"
#include "ui/NQUIButton.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Toolbar;
class View;
} // namespace ui
class NQBootingView;
class NQCustomPopView;
class NQMatrixViewEx;
class NQNewChannelModel;
class NQShakeShare;

class NQTabBarController : public ui::TabBarController, public NQMatrixViewExDataSource, public NQMatrixViewExDelegate {
public:
    static constexpr int kHomeTag = 100;
    static constexpr int kChartsTag = 101;
    static constexpr int kDownloadTag = 102;
    static constexpr int kFirstChannelTag = 103;
    static constexpr int kFirstMoreTag = 200;
    static constexpr int kDefaultChannelCount = 18;
    static constexpr int kBarChannelLimit = 8; // channel buttons on the bar before a more button is needed
    static constexpr double kBarTop = 708;
    static constexpr double kBarHeight = 60;
    static constexpr double kHiddenBarHeight = 55;

    // Made empty; create() builds the fixed pages, loads the channel list and starts observing the boot screen.
    NQTabBarController();
    ~NQTabBarController() override;
    static std::shared_ptr<NQTabBarController> create();

    std::string className() const override { return "NQTabBarController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // --- The boot screen ---
    void showBootingView();
    void bootingShowFinishedNotification(const ns::Value& object);
    const std::shared_ptr<NQBootingView>& viewBooting() const { return viewBooting_; }

    // --- Presses and entry points ---
    void buttonAction(ui::View* sender);
    void moreChannelBtnAction(ui::View* sender);
    void setTabbarDownloadSelected();
    void hideTabBar(bool hide);
    // Opens the live page with a channel code to show first, in the more panel or on the bar wherever the channel
    // list placed it; nothing when there is none (the code is then dropped).
    void gotoLiveController(const std::string& liveCode);
    void gotoNewChannelControllerInitTypeWithFilterArray(const std::string& cid, int initType,
                                                         const ns::Value& filters);
    bool isCurrentInLiveController() const;
    // Starts the shake feature (NQShakeShare) when the launch configuration switches it on.
    void locationUpdating();

    // --- Channel buttons and the more panel ---
    void refreshChannelListData();
    void requestChannelList();
    void removeUnexpectedChannel();
    void updateTabBarItems();
    void removeAllChannelButton();
    int numberOfTotalChannels() const; // the model's count, 18 without a model or below 1
    int numberOfMoreChannels() const { return numberOfTotalChannels() - 7; }
    static bool isAlbum(int localId);
    static std::string getDefaultIconByChannelIDForSelectedState(int localId, bool selected);
    void showMoreChannelView();
    void hideMoreChannelView();

    // NQMatrixViewExDataSource / NQMatrixViewExDelegate: the more panel's grid.
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 85; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 66; }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override {}
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixViewEx*) override { return false; }

    // --- State ---
    const std::shared_ptr<ui::Toolbar>& tabBackground() const { return tabBackground_; }
    const std::vector<std::shared_ptr<ui::NavigationController>>& viewControllerArray() const {
        return viewControllerArray_;
    }
    const std::vector<std::shared_ptr<ui::NavigationController>>& moreControllerArray() const {
        return moreControllerArray_;
    }
    int currentSelectedIndex() const { return currentSelectedIndex_; }
    const std::shared_ptr<ui::Button>& selectedTabBarBtn() const { return selectedTabBarBtn_; }
    const std::shared_ptr<NQCustomPopView>& moreContainer() const { return moreContainer_; }
    const std::shared_ptr<NQMatrixViewEx>& moreView() const { return moreView_; }
    const std::vector<std::shared_ptr<ui::Button>>& buttonArray() const { return buttonArray_; }
    const std::shared_ptr<NQNewChannelModel>& channelModel() const { return channelModel_; }
    void setChannelModel(std::shared_ptr<NQNewChannelModel> model) { channelModel_ = std::move(model); }
    const std::string& liveCode() const { return liveCode_; }
    bool isLocationUpdating() const { return locationUpdating_; }
    // Made by the first locationUpdating; none before.
    const std::shared_ptr<NQShakeShare>& shakeShare() const { return shakeShare_; }

    // The download-centre button of the bar, whose badge counts unfinished downloads; nil until the bar is built.
    const std::shared_ptr<NQUIButton>& downloadBtn() const { return downloadBtn_; }
    void setDownloadBtn(std::shared_ptr<NQUIButton> button) { downloadBtn_ = std::move(button); }

    // YES when the shown navigator has at least one page and its first page is a Page (or a subclass of it).
    template <class Page> bool isTabbarSelectedOfClass() const {
        const auto navigator = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
        if (!navigator || navigator->viewControllers().empty()) {
            return false;
        }
        return std::dynamic_pointer_cast<Page>(navigator->viewControllers().front()) != nullptr;
    }

private:
    std::shared_ptr<ui::View> barButtonWithTag(int tag) const;
    std::shared_ptr<ui::Button> moreButtonWithTag(int tag) const;
    std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, int tag, bool panel);
    void showNavigator(const std::shared_ptr<ui::NavigationController>& navigator);
    void applyChannelList(const ns::Value& body);
    int localIdAtIndex(int index) const; // the model's id of a button position, or the position without a model
    void buildMorePanel(int rows);
    std::shared_ptr<ui::NavigationController> makeChannelNavigator(int index);

    std::shared_ptr<NQBootingView> viewBooting_;
    std::shared_ptr<ui::Toolbar> tabBackground_;
    std::vector<std::shared_ptr<ui::NavigationController>> viewControllerArray_;
    std::vector<std::shared_ptr<ui::NavigationController>> moreControllerArray_;
    int currentSelectedIndex_ = kFirstMoreTag;
    std::shared_ptr<NQCustomPopView> moreContainer_;
    std::shared_ptr<NQMatrixViewEx> moreView_;
    std::shared_ptr<ui::View> moreContent_;
    std::shared_ptr<ui::Button> selectedTabBarBtn_;
    std::weak_ptr<ui::Button> lastMoreButton_; // the panel button chosen last, unselected on the next choice
    std::shared_ptr<NQUIButton> downloadBtn_;
    std::string liveCode_;
    std::shared_ptr<NQNewChannelModel> channelModel_;
    int channelInitType_ = 0;
    ns::Value channelFilerArray_;
    std::vector<std::shared_ptr<ui::Button>> buttonArray_;
    bool locationUpdating_ = false;
    std::shared_ptr<NQShakeShare> shakeShare_;
    ns::Subscription bootingObservation_;
};
