#pragma once

// NQHistoryView: the shared play-record pop-up hung under the top bar's play-history button. It lists the play
// history newest first: logged in and online, the local table after the cloud record was merged into it
// (deletions and clearing go to the cloud too); otherwise the local table alone, with a tip that logging in
// synchronises the records. A record opens at its position through the delegate; edit mode selects records to
// delete, or clears all after a confirmation.
//
// One instance for the run (getInstance). Observes "NQDelCloudRecordNotification" while shown to a logged-in
// user. A cloud delete or clear that is not confirmed within kCloudConfirmTimeout gives the buttons back.
// Main thread only.

#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "Player/code/PageBase/NQHistoryViewBase.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Escape.h"
#include "platform/uikit/TableView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
} // namespace ui
class NQTableView;
class NQUIButton;

class NQHistoryView : public NQHistoryViewBase,
                      public ui::Escapable,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ui::AlertViewDelegate,
                      public NQUserCenterEngineDelegate,
                      public ns::Object {
public:
    static constexpr double kWidth = 226;
    static constexpr double kHeight = 559;
    static constexpr int kDeleteTag = 110;
    static constexpr int kClearTag = 111;
    static constexpr int kClearAlertTag = 101;
    static constexpr int kClearAlertId = 70;
    static constexpr double kCloudConfirmTimeout = 20;
    static constexpr const char* kLoginTip = "登录后可云同步各平台记录";
    static constexpr const char* kNoRecordTip = "暂无播放记录";

    static std::shared_ptr<NQHistoryView> getInstance();

    explicit NQHistoryView(const ui::Rect& frame);
    ~NQHistoryView() override;
    std::string className() const override { return "NQHistoryView"; }

    const NQPlayHistoryCommand::Rows& dataArray() const { return dataArray_; }
    std::shared_ptr<NQHistoryViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQHistoryViewDelegate> delegate) override { delegate_ = std::move(delegate); }
    const std::shared_ptr<NQUIButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<NQUIButton>& editBtn() const { return editBtn_; }
    const std::shared_ptr<NQTableView>& historyTableView() const { return historyTableView_; }
    const std::shared_ptr<ui::Label>& showLoginTipLabel() const { return showLoginTipLabel_; }
    const std::shared_ptr<ui::Button>& delBtn() const { return delBtn_; }
    const std::shared_ptr<ui::Button>& clearBtn() const { return clearBtn_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    bool bEditing() const { return bEditing_; }
    const std::map<std::string, std::string>& dataStatusDic() const { return dataStatusDic_; }

    void loadDynamicUI();
    void refreshWithAnimatedFirstOpenedFlag(bool animated, bool firstOpened) override;
    void refreshUI() { refreshWithAnimatedFirstOpenedFlag(false, false); }
    void refresh(bool animated);
    void show(bool animated) override;
    void close(bool animated) override;
    bool accessibilityPerformEscape() override {
        close(true);
        return true;
    }
    void requestCloudHistoryData();
    void delCloudRecordResult(const std::string& object);
    void turnEditMode();
    void setSelectedStatus(ui::Button& button);
    void deleteFav(ui::Button& sender);
    void delSectedFav();
    void showIndicator();
    void hideIndicator();
    // Opens record `row` (outside edit mode) through the delegate.
    void openRecord(int row);

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void NQUserCenterEngineDidLogIn(NQUserCenterEngine& engine) override;

    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;

protected:
    void didMake() override;

private:
    bool cloudInUse() const;
    double arrowHeight() const;
    void reloadList();
    void awaitCloudConfirmation();
    void setDeleteButtonCount(int selected);

    NQPlayHistoryCommand::Rows dataArray_;
    std::weak_ptr<NQHistoryViewDelegate> delegate_;
    std::shared_ptr<NQUIButton> loginButton_;
    std::shared_ptr<NQUIButton> editBtn_;
    std::shared_ptr<NQTableView> historyTableView_;
    std::shared_ptr<ui::Label> showLoginTipLabel_;
    std::shared_ptr<ui::ImageView> bgEditBtnImageView_;
    std::shared_ptr<ui::Button> delBtn_;
    std::shared_ptr<ui::Button> clearBtn_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::View> shade_;
    bool bEditing_ = false;
    std::map<std::string, std::string> dataStatusDic_;
    // Counts cloud requests awaiting confirmation; a late timer of an older one does nothing.
    int cloudRequest_ = 0;
    // A delete or clear waits for the cloud's word: the list's answer leaves its indicator and buttons alone.
    bool awaitingCloud_ = false;
    bool observingCloud_ = false;
};
