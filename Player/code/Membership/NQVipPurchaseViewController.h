#pragma once

// Two membership pop-up pages titled "开通会员服务" that no page opens (tests do): NQVipPurchaseViewController shows
// the membership page in a pop-up (its content area 30 points taller, so the page draws at the 0.85 scale), and
// NQVIPServiceListViewController a short introduction to the membership privileges.
//
// Made with ns::make. Main thread only.

#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "ui/NQAddLoadingDelegate.h"

#include <memory>
#include <string>

class NQLabelContainer;
class NQOrderInfo;
class NQVipPurchaseView;

class NQVipPurchaseViewController : public CommonPopViewController, public ns::Object, public NQAddLoadingDelegate {
public:
    static constexpr const char* kTitle = "开通会员服务";

    explicit NQVipPurchaseViewController(int selectedVipType) : selectedVipType_(selectedVipType) {}
    std::string className() const override { return "NQVipPurchaseViewController"; }

    int selectedVipType() const { return selectedVipType_; }
    const std::shared_ptr<NQVipPurchaseView>& vipPurchaseView() const { return vipPurchaseView_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    using CommonPopViewController::addLoading;
    void addLoading(int loadingType) override { CommonPopViewController::addLoading(loadingType); }
    void removeLoading() override { CommonPopViewController::removeLoading(); }

private:
    int selectedVipType_ = 0;
    std::shared_ptr<NQVipPurchaseView> vipPurchaseView_;
};

class NQVIPServiceListViewController : public CommonPopViewController {
public:
    static constexpr const char* kHeading = "会员特权简介";

    explicit NQVIPServiceListViewController(std::shared_ptr<NQOrderInfo> /*unused*/ = nullptr) {}
    std::string className() const override { return "NQVIPServiceListViewController"; }

    const std::shared_ptr<NQLabelContainer>& list() const { return list_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<NQLabelContainer> list_;
};
