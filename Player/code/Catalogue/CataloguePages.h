#pragma once
// Steps the catalogue's tab pages share: the no-network state (the no-network alert, shown once until the user
// dismisses it, and the page's request-failed view in front) and the forgetting of that alert.
//
// Thread: main thread only.
#include <memory>

namespace ui {
class AlertView;
class AlertViewDelegate;
class View;
} // namespace ui
class NQAlertView;

namespace catalogue {

inline constexpr int kNoNetworkAlertId = 28;

// Shows the no-network alert in `alert` unless one is open there, then brings `requestFailView` (may be none)
// to the front.
void showNoNetworkState(std::shared_ptr<NQAlertView>& alert, std::weak_ptr<ui::AlertViewDelegate> delegate,
                        const std::shared_ptr<ui::View>& requestFailView);
// Forgets the alert in `alert` when it is the one tapped, so the next failure shows a new one.
void forgetAlert(std::shared_ptr<NQAlertView>& alert, const ui::AlertView& tapped);

} // namespace catalogue
