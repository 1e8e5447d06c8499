#pragma once
// The prompt of an upgrade offer: on "showUpgrade" an alert with "暂不升级" and "立即体验" (tag 111), on
// "showForceUpgrade" one with "立即更新" (tag 112), titled and worded by the offer's "title" and "msg" (or
// "悦映提示您" / "新版本升级" when either is blank). "立即体验" and "立即更新" open the launch checks' upgrade address
// through the jump dispatcher's opener (http and https only). When the app resigns active the open prompt is
// dismissed without opening anything.
//
// Owned by the app delegate; holds the launch checks weakly; notifications reach it through weak guards.
// Thread: main thread.
#include "platform/foundation/Subscription.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/AlertView.h"

#include <memory>

class NQCheckAppStatusProcess;

class NQUpgradePrompt : public ui::AlertViewDelegate, public std::enable_shared_from_this<NQUpgradePrompt> {
public:
    static constexpr int kUpgradeTag = 111;
    static constexpr int kForceUpgradeTag = 112;

    static std::shared_ptr<NQUpgradePrompt> create(std::weak_ptr<NQCheckAppStatusProcess> checks);

    const std::shared_ptr<ui::AlertView>& upgradeAlertView() const { return upgradeAlertView_; }

    void showUpgrade(const ns::Value& offer, bool force);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    std::weak_ptr<NQCheckAppStatusProcess> checks_;
    std::shared_ptr<ui::AlertView> upgradeAlertView_;
    ns::Subscription upgradeObservation_;
    ns::Subscription forceObservation_;
    ns::Subscription resignObservation_;
};
