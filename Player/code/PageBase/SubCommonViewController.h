#pragma once

// The frame of the pages the root tab bar shows as its tabs (home, channels, topics and charts, live TV, download
// centre): the base page plus, in the top bar, a page-name label and, from the right, the play-history, search
// and my-page buttons (and the recommended-apps button in review mode when the configuration asks for it) over
// a red line; the membership-expiry red point on the my-page button; a request-failure view with a reload
// button; and the login pop-up in the page's own navigator pop view.
//
// The search, my and recommended-apps pages are pushed on this page's navigator; the play-history pop-up opens
// over the window; a history row opens the pop-up player. Those pages and views belong to other subsystems and
// come through ViewControllerNavTargets.
//
// Owns its buttons, lines, failure view and navigator pop view; holds the shared history view while it is open
// for this page. Observes "kShowVipExpireNotification" and "kRemoveVipExpireNotification" from loadView until
// destroyed. Main thread only; the tip after a login comes 0.2 s later through the main run loop (weakly held).

#include "Player/code/PageBase/CommonViewController.h"
#include "Player/code/PageBase/NQHistoryViewDelegate.h"
#include "Player/code/PageBase/NQLoginViewControllerDelegate.h"
#include "Utility/NotificationNames.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Label;
class View;
} // namespace ui
class NQCustomPopViewWithNavigator;
class NQHistoryViewBase;

class SubCommonViewController : public CommonViewController,
                                public NQLoginViewControllerDelegate,
                                public NQHistoryViewDelegate {
public:
    static constexpr int kRecordButtonTag = 2122;
    static constexpr int kRedPointTag = 1800;
    static constexpr int kLoginSuccessTipAlertId = 123;
    static constexpr double kLoginTipDelay = 0.2;
    static constexpr int kHistoryPlayFrom = 3;
    static constexpr int kPositionMyPage = 3;
    static constexpr int kPositionSearch = 4;
    static constexpr int kPositionHistory = 5;
    static constexpr const char* kShowVipExpireNotification = "kShowVipExpireNotification";
    static constexpr const char* kRemoveVipExpireNotification = "kRemoveVipExpireNotification";

    SubCommonViewController();
    ~SubCommonViewController() override;
    std::string className() const override { return "SubCommonViewController"; }

    const std::shared_ptr<ui::Label>& channelLbl() const { return channelLbl_; }
    const std::shared_ptr<ui::Button>& moreProductBtn() const { return moreProductBtn_; }
    const std::shared_ptr<ui::Button>& myqiroBtn() const { return myqiroBtn_; }
    const std::shared_ptr<ui::Button>& searchBtn() const { return searchBtn_; }
    const std::shared_ptr<ui::Button>& recordButton() const { return recordButton_; }
    const std::shared_ptr<ui::View>& separatorRedLine() const { return separatorRedLine_; }
    const std::shared_ptr<ui::View>& bottomLine() const { return bottomLine_; }
    // The shared history view once this page opened it.
    const std::shared_ptr<NQHistoryViewBase>& historyView() const { return historyView_; }
    const std::shared_ptr<ui::View>& viewRequestFail() const { return viewRequestFail_; }
    const std::shared_ptr<ui::Button>& reloadBtn() const { return reloadBtn_; }
    const std::shared_ptr<NQCustomPopViewWithNavigator>& popViewWithNavigator() const { return popViewWithNavigator_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    void resetButtonsFrame();
    void loadRequestFailView();
    // Pages that show the failure view request their data again here (and hide the view).
    virtual void reloadFailRequestData() {}
    void popHistoryView(ui::Button* sender);
    void navToSearchView(ui::Button* sender);
    void myqiro(ui::Button* sender);
    void recommand(ui::Button* sender);
    void showLoginPopView();
    void showVIPExpireRedPoint();
    void removeVIPExpireRedPoint();
    void addStatisticsWithPosition(int position);

    // NQHistoryViewDelegate
    void playWithMovieTypeAndPidAndVTypeAndTitleAndVidAndOffset(const std::string& movieType, const std::string& pid,
                                                                int vType, const std::string& title,
                                                                const std::string& vid, int offset) override;
    void historyViewClose() override;
    void loginButtonClicked() override;
    void addLoading() override { CommonViewController::addLoading(); }
    void addLoading(int loadingType) override { CommonViewController::addLoading(loadingType); }
    void removeLoading() override { CommonViewController::removeLoading(); }
    void showTip(const std::string& text) override { CommonViewController::showTip(text); }

    // NQLoginViewControllerDelegate
    void NQLoginViewControllerDidSuccess() override;

private:
    void closeHistoryView();
    // The shared steps of the search, my-page and recommended-apps buttons (position 0: no statistics record).
    void openPage(const std::function<std::shared_ptr<ui::ViewController>()>& factory, int statisticsPosition,
                  const char* what);

    std::shared_ptr<ui::Label> channelLbl_;
    std::shared_ptr<ui::Button> moreProductBtn_;
    std::shared_ptr<ui::Button> myqiroBtn_;
    std::shared_ptr<ui::Button> searchBtn_;
    std::shared_ptr<ui::Button> recordButton_;
    std::shared_ptr<ui::View> separatorRedLine_;
    std::shared_ptr<ui::View> bottomLine_;
    std::shared_ptr<NQHistoryViewBase> historyView_;
    std::shared_ptr<ui::View> viewRequestFail_;
    std::shared_ptr<ui::Button> reloadBtn_;
    std::shared_ptr<NQCustomPopViewWithNavigator> popViewWithNavigator_;
};
