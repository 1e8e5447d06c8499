#include "Player/code/AppShell/NQBootingView.h"

#include "platform/foundation/NotificationCenter.h"

void NQBootingView::show(bool /*animated*/) {
    ns::NotificationCenter::shared()->post(kBootingShowFinishedNotification, this, ns::Value("0"));
}
