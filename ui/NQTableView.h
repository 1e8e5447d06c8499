#pragma once

// NQTableView: the app's table base. On top of the platform table it offers three overlays, each made the
// first time its flag is set and kept (as a subview of the table) for the table's life:
//   - a back-to-top button at the bottom right of the visible area once the list is scrolled down;
//   - a no-data tip (icon and text) that reloadData shows while the flag is set and the table is empty; the
//     play-history list takes a smaller layout with a sign-up hint for users who are not logged in;
//   - a request-failed tip with a red reload button; the owning page shows and hides it, the table never does.
// Both buttons react on touch-down. The reload button reloads the table; pages may add their own targets.
//
// Thread: main thread only. Button actions run inside the touch dispatch; data-source and delegate calls are
// the platform table's.

#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

class NQTableView : public ui::TableView, public ns::Object {
public:
    static constexpr int kHistoryHintTag = 1106;
    static constexpr const char* kDefaultNoDataTip = "暂无相关数据";

    // All flags off; no overlay yet.
    NQTableView(const ui::Rect& frame, ui::TableViewStyle style);
    // Plain style, with the back-to-top button already made (hidden) while its flag stays off.
    explicit NQTableView(const ui::Rect& frame = {});
    ~NQTableView() override;

    std::string className() const override { return "NQTableView"; }

    // The sign-up hint of the history layout, as one text.
    static std::string historySignUpHint();

    bool flagBackToTop() const { return flagBackToTop_; }
    // On: makes the button once. Off leaves an existing button as it is.
    void setFlagBackToTop(bool flag);
    const std::shared_ptr<ui::Button>& btnBackToTop() const { return btnBackToTop_; }
    void setBtnBackToTop(std::shared_ptr<ui::Button> button) { btnBackToTop_ = std::move(button); }
    // Scrolls to the first row, or to the top when section 0 has no row.
    void btnBackToTopAction();

    bool flagNoDataTips() const { return flagNoDataTips_; }
    // On: builds the no-data view once, or re-centres it; refreshes the history hint for the login state.
    void setFlagNoDataTips(bool flag);
    const std::shared_ptr<ui::View>& viewNoData() const { return viewNoData_; }
    const std::shared_ptr<ui::Label>& lblNoData() const { return lblNoData_; }
    const std::shared_ptr<ui::Label>& subLblNoData() const { return subLblNoData_; }
    const std::string& tipsNoData() const { return tipsNoData_; }
    // Shown only when the label exists already; stored either way.
    void setTipsNoData(const std::string& tips);
    const std::string& subTipsNoData() const { return subTipsNoData_; }
    // Shown when the label exists: it grows downwards at a width of at most 350, centred on the no-data view.
    void setSubTipsNoData(const std::string& tips);
    bool isHistoryView() const { return isHistoryView_; }
    // Read when the no-data view is first built.
    void setIsHistoryView(bool history) { isHistoryView_ = history; }

    bool flagRequestFailTips() const { return flagRequestFailTips_; }
    // On: builds the request-failed view once, or re-centres it.
    void setFlagRequestFailTips(bool flag);
    const std::shared_ptr<ui::View>& viewRequestFail() const { return viewRequestFail_; }
    const std::shared_ptr<ui::Button>& reloadBtn() const { return reloadBtn_; }
    void setReloadBtn(std::shared_ptr<ui::Button> button) { reloadBtn_ = std::move(button); }

    void setContentOffset(ui::Point offset) override;
    // Also shows the no-data view while its flag is on and the table is empty, and hides it otherwise.
    void reloadData() override;

protected:
    void didMake() override;

private:
    void wireBackToTop();
    void buildNoDataView();
    void buildRequestFailView();
    ui::Point tipCentre() const;

    bool flagBackToTop_ = false;
    bool flagNoDataTips_ = false;
    bool flagRequestFailTips_ = false;
    bool isHistoryView_ = false;
    std::shared_ptr<ui::Button> btnBackToTop_;
    std::shared_ptr<ui::View> viewNoData_;
    std::shared_ptr<ui::Label> lblNoData_;
    std::shared_ptr<ui::Label> subLblNoData_;
    std::string tipsNoData_;
    std::string subTipsNoData_;
    std::shared_ptr<ui::View> viewRequestFail_;
    std::shared_ptr<ui::Button> reloadBtn_;
};
