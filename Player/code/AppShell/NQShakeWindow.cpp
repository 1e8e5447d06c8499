/*
 * Turns the end of a shake into one notification, but only while the feature setting is on, and
 * ignores other motions.
 */
#include "Player/code/AppShell/NQShakeWindow.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Event.h"

void NQShakeWindow::motionEnded(ui::EventSubtype motion, const ui::Event*) {
    if (motion == ui::EventSubtype::MotionShake &&
        SettingManager::isFeatureConfiged(SettingManager::kShakeConfigedKey)) {
        ns::NotificationCenter::shared()->post(kMotionShakeNotification, this);
    }
}
