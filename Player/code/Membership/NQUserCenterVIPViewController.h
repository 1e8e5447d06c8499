#pragma once

// The user centre's membership page, titled "开通会员服务": the two membership levels as the segments "VIP会员" and
// "高级VIP会员" and, under them, the chosen level's privileges as a numbered list built into the client. It asks the
// service nothing. Only the payment mode choice page leads to it, and no page opens that: tests reach it.
//
// Views made with ns::make (the segmented control and the list reach them through weak references). Main thread
// only; the loading delegate is held weakly.

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "ui/NQAddLoadingDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Label;
} // namespace ui
class NQUI7SgementedControl;

// A titled list of privilege texts, one numbered 30-point row each.
class NQVIPPrivilegeView : public ui::View,
                           public ns::Object,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 30;

    explicit NQVIPPrivilegeView(const ui::Rect& frame);
    std::string className() const override { return "NQVIPPrivilegeView"; }

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::TableView>& privilegesView() const { return privilegesView_; }
    const std::vector<std::string>& privileges() const { return privileges_; }

    void setTitlePrivileges(const std::string& title, std::vector<std::string> privileges);
    // A new row cell for entry `index`, or null outside the list.
    std::shared_ptr<ui::TableViewCell> privilegeCellAtIndex(int index) const;
    void layoutSubviews() override;

    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return static_cast<int>(privileges_.size()); }
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView*, ns::IndexPath path) override {
        return privilegeCellAtIndex(path.row);
    }

protected:
    void didMake() override;

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TableView> privilegesView_;
    std::vector<std::string> privileges_;
};

class NQUserCenterVIPView : public ui::View, public ns::Object {
public:
    struct Level {
        const char* title;
        std::vector<std::string> privileges;
    };
    // Level 1 the senior membership, any other the ordinary one.
    static const Level& levelOf(int vipType);

    explicit NQUserCenterVIPView(const ui::Rect& frame);
    std::string className() const override { return "NQUserCenterVIPView"; }

    int selectedVipType() const { return selectedVipType_; }
    void setLoadingDelegate(std::weak_ptr<NQAddLoadingDelegate> delegate) { loadingDelegate_ = std::move(delegate); }
    const std::shared_ptr<NQUI7SgementedControl>& segmented() const { return segmented_; }
    const std::shared_ptr<NQVIPPrivilegeView>& privilegeView() const { return privilegeView_; }

    void loadViewWithSelectedVip(int vipType);
    void segementAction();
    void loadDataWithVipType(int vipType);
    void setSubviewsFrame();

protected:
    void didMake() override;

private:
    int selectedVipType_ = 0;
    std::weak_ptr<NQAddLoadingDelegate> loadingDelegate_;
    std::shared_ptr<NQUI7SgementedControl> segmented_;
    std::shared_ptr<NQVIPPrivilegeView> privilegeView_;
};

class NQUserCenterVIPViewController : public CommonPopViewController, public ns::Object, public NQAddLoadingDelegate {
public:
    static constexpr const char* kTitle = "开通会员服务";

    explicit NQUserCenterVIPViewController(int selectedVip) : selectedVip_(selectedVip) {}
    ~NQUserCenterVIPViewController() override;
    std::string className() const override { return "NQUserCenterVIPViewController"; }

    int selectedVip() const { return selectedVip_; }
    const std::shared_ptr<NQUserCenterVIPView>& vipView() const { return vipView_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    using CommonPopViewController::addLoading;
    void addLoading(int loadingType) override { CommonPopViewController::addLoading(loadingType); }
    void removeLoading() override { CommonPopViewController::removeLoading(); }

private:
    int selectedVip_ = 0;
    std::shared_ptr<NQUserCenterVIPView> vipView_;
};
