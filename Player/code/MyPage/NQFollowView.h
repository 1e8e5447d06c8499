#pragma once

// NQFollowView: the favourites ("0002") or follows ("0003") item of the my page: the records of the history
// table as a grid of posters, four to a row, newest first. A poster opens its album's detail; the edit button's
// menu deletes single records (every poster shows its delete button) or clears the kind after a confirmation.
// Deleting follows unregisters their pushes on the server, a blocking request: those deletions (and every
// single delete) run on a background thread behind the page's loading pop-up and need the network.
//
// Made with ns::make. Observes "favNotifyChanged" while alive. Main thread only, but for the table changes.

#include "Utility/HistoryCommand.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/View.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class TableViewController;
}
class NQMatrixViewEx;
class NQUIButton;

class NQFollowViewDelegate {
public:
    virtual ~NQFollowViewDelegate() = default;
    virtual void addLoading(int /*loadingType*/) {}
    virtual void removeLoading() {}
    virtual void showTip(const std::string& /*text*/) {}
};

class NQFollowView : public ui::View,
                     public NQMatrixViewExDataSource,
                     public NQMatrixViewExDelegate,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public ui::PopoverControllerDelegate,
                     public ui::AlertViewDelegate,
                     public ns::Object {
public:
    static constexpr int kColumns = 4;
    static constexpr int kClearAlertTagBase = 10000;
    static constexpr int kLoadingType = 2;
    static constexpr const char* kNoNetworkOnDelete = "取消追剧失败\n请检查您的网络";
    static constexpr const char* kNoNetworkOnClear = "取消追剧失败\n请检查您的网络！";

    NQFollowView(const ui::Rect& frame, const std::string& dataType);
    ~NQFollowView() override;
    std::string className() const override { return "NQFollowView"; }

    const std::string& dataType() const { return dataType_; }
    void setDataType(const std::string& dataType);
    const std::vector<MovieInfo>& dataArray() const { return dataArray_; }
    const std::shared_ptr<NQMatrixViewEx>& contentMatrixView() const { return contentMatrixView_; }
    const std::shared_ptr<NQUIButton>& editButton() const { return editButton_; }
    const std::shared_ptr<ui::TableViewController>& editTableViewController() const { return editTableViewController_; }
    const std::shared_ptr<ui::PopoverController>& editPopover() const { return editPopover_; }
    bool isEditing() const { return isEditing_; }
    std::shared_ptr<NQFollowViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQFollowViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void refreshData();
    void favNotifyChanged();
    void editAction();
    // The menu's rows: 0 delete mode, 1 clear (after the confirmation).
    void chooseMenuRow(int row);
    void deleteAction(NQUIButton& button);
    // The table work of a single delete (any thread): the tip text, or nothing when every delete went through.
    static std::string deleteOperation(const std::string& dataType, const std::vector<int>& ids, bool& failed);
    void cleanFollowInfo();
    void showTip(const std::string& text);

    // Grid.
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* section,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx* matrixView) override;
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx* matrixView,
                                                                     ns::IndexPath path) override;

    // Menu.
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;

    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;

protected:
    void didMake() override;

private:
    bool isFollows() const { return dataType_ == HistoryCommand::kFollow; }
    void setEditing(bool editing);
    void deleteFinished(bool failed, const std::string& tip);

    std::string dataType_;
    std::vector<MovieInfo> dataArray_;
    std::shared_ptr<NQMatrixViewEx> contentMatrixView_;
    std::shared_ptr<NQUIButton> editButton_;
    std::shared_ptr<ui::TableViewController> editTableViewController_;
    std::shared_ptr<ui::PopoverController> editPopover_;
    bool isEditing_ = false;
    std::shared_ptr<NQUIButton> deleteButton_;
    std::weak_ptr<NQFollowViewDelegate> delegate_;
};
