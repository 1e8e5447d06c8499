#pragma once

// NQCustomActionSheet: a pop-up with a title and a vertical list of actions, 43 points a row on a dark rounded
// panel 270 wide, that can grow after it is made (devices that turn up while it is prepared). A tap on the
// backdrop does nothing, and a tapped action does not close the sheet: it is reported to the delegate, which
// closes it; Escape is a tap on the last action. A sheet taller than the screen keeps its title and its last action
// (the sheets end with "取消") on screen: the other actions scroll between them.
//
// Must be owned by a shared_ptr (make_shared) before show:. Holds its delegate weakly.
// Thread: main thread only; the delegate is called inside the touch dispatch.

#include "platform/foundation/Object.h"
#include "platform/uikit/Escape.h"
#include "platform/uikit/TableView.h"
#include "ui/NQCustomActionSheetDelegate.h"
#include "ui/NQCustomPopView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
} // namespace ui

class NQCustomActionSheet : public NQCustomPopView,
                            public ui::Escapable,
                            public ns::Object,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate {
public:
    static constexpr double kWidth = 270;
    static constexpr double kTitleHeight = 33;
    static constexpr double kRowHeight = 43;
    static constexpr double kScreenMargin = 20; // above and below the tallest sheet

    // A blank title shows as an empty title bar.
    NQCustomActionSheet(std::weak_ptr<NQCustomActionSheetDelegate> delegate, const std::string& title,
                        std::vector<std::string> actionTitles);

    std::shared_ptr<NQCustomActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQCustomActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<ui::Label>& lblTiltle() const { return lblTiltle_; }
    const std::shared_ptr<ui::TableView>& tblAction() const { return tblAction_; }
    // The last action below the scrolling list of a sheet taller than the screen; null while the sheet fits.
    const std::shared_ptr<ui::Button>& pinnedLastAction() const { return pinnedLastAction_; }
    const std::vector<std::string>& arrayActionTitles() const { return arrayActionTitles_; }

    // Appends an action and grows the sheet; answers the new action's index. Add before show:, which centres
    // the sheet at its size then.
    int addActionWithTitle(const std::string& title);
    // Empty for an index outside the list.
    std::string titleAtIndex(int index) const;

    // Kept for callers of the shared pop-up interface; there is nothing to do.
    static void resetViewTransform() {}
    // Escape chooses the last action, the sheet's "取消" (the delegate closes it); a sheet without actions closes.
    bool accessibilityPerformEscape() override;

    // --- The list's questions ---
    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;

protected:
    void didMake() override;

private:
    void fitContent();
    // Puts the last action under the list, or takes it back into the list.
    void pinLastAction(bool pinned, double y);
    void reportAction(int index);

    std::weak_ptr<NQCustomActionSheetDelegate> delegate_;
    std::shared_ptr<ui::Label> lblTiltle_;
    std::shared_ptr<ui::TableView> tblAction_;
    std::shared_ptr<ui::Button> pinnedLastAction_;
    std::vector<std::string> arrayActionTitles_;
};
