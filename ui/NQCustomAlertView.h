#pragma once

// NQCustomAlertView: a pop-up prompt for choices with more than two answers: a title, a message (or the
// caller's own content view) and a row of actions side by side, 90 points each, on a dark rounded panel. A tap
// on the backdrop does nothing, and a tapped action does not close the alert: it is reported to the delegate,
// which closes it; Escape is a tap on the first action, the cancel of every alert the app shows. The action row is an
// NQMatrixView with the alert as its data source and delegate.
//
// Must be owned by a shared_ptr (make_shared) before show:. Holds its delegate weakly.
// Thread: main thread only; the delegate is called inside the touch dispatch.

#include "platform/foundation/Object.h"
#include "platform/uikit/Escape.h"
#include "ui/NQCustomAlertViewDelegate.h"
#include "ui/NQCustomPopView.h"
#include "ui/NQMatrixView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Label;
}

class NQCustomAlertView : public NQCustomPopView,
                          public ui::Escapable,
                          public ns::Object,
                          public NQMatrixViewDataSource,
                          public NQMatrixViewDelegate {
public:
    static constexpr double kActionWidth = 90;
    static constexpr double kActionHeight = 43;
    static constexpr int kTopLineTag = 101;
    static constexpr int kRightLineTag = 102;

    // A blank title gives no title label; a content view replaces the message; a blank message without one
    // gives no body.
    NQCustomAlertView(std::weak_ptr<NQCustomAlertViewDelegate> delegate, const std::string& title,
                      const std::string& message, std::shared_ptr<ui::View> content,
                      std::vector<std::string> actionTitles);

    std::shared_ptr<NQCustomAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQCustomAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<ui::Label>& lblTiltle() const { return lblTiltle_; }
    const std::shared_ptr<ui::View>& alertContent() const { return alertContent_; }
    const std::shared_ptr<NQMatrixView>& matrixAction() const { return matrixAction_; }
    const std::vector<std::string>& arrayActionTitles() const { return arrayActionTitles_; }

    // Kept for callers of the shared pop-up interface; there is nothing to do.
    static void closeAll() {}
    static void resetViewTransform() {}
    // Escape chooses the first action, the alert's "取消" (the delegate closes it); an alert without actions
    // closes.
    bool accessibilityPerformEscape() override;

    // --- The action row's questions ---
    int numberOfSectionsInMatrixView(NQMatrixView* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixView* matrixView) override;

protected:
    void didMake() override;

private:
    void reportAction(int index);

    std::weak_ptr<NQCustomAlertViewDelegate> delegate_;
    std::shared_ptr<ui::Label> lblTiltle_;
    std::shared_ptr<ui::View> alertContent_;
    std::shared_ptr<NQMatrixView> matrixAction_;
    std::vector<std::string> arrayActionTitles_;
};
