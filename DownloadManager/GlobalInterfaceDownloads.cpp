// GlobalInterface's download members: they read the download table, so they live in the download layer and
// only code above it can call them (declared in Utility/GlobalInterface.h).
#include "DownloadManager/GlobalInterfaceDownloads.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "Utility/DeviceManager.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"

#include <cmath>

namespace {

// The hooks sit in a function-local static and are empty until installDownloadTabHooks fills them,
// which is why both users test a hook before calling it.
GlobalInterface::DownloadTabHooks& downloadTabHooks() { // main thread
    static GlobalInterface::DownloadTabHooks hooks;
    return hooks;
}

} // namespace

// Works out to free - planned + done, the free space less what the listed downloads still have to
// write. With total 100, free 40, planned 30 and done 10 it is 70 - 50 = 20. The result is
// negative when the downloads need more than is left.
std::int64_t GlobalInterface::QiroGetIOSDeviceMemoryFreeSpace() {
    const double total = static_cast<double>(DeviceManager::totalSpace());
    const double free = static_cast<double>(DeviceManager::freeSpace());
    const double planned = static_cast<double>(NQDownloadCommand::qiRoDownloadFileSizeTotalSpace());
    const double done = static_cast<double>(NQDownloadCommand::qiRoDownloadedTotalSpace());
    const double result = (total - planned) - ((total - free) - done);
    // Far beyond any disk: clamp rather than overflow the conversion.
    if (!(std::fabs(result) < 9.0e18)) {
        return result > 0 ? INT64_MAX : INT64_MIN;
    }
    return static_cast<std::int64_t>(result);
}

bool GlobalInterface::canDownloadFileWithSize(std::int64_t size) {
    // A file that would fill the space exactly is refused.
    return QiroGetIOSDeviceMemoryFreeSpace() > size;
}

void GlobalInterface::updateDownloadBadgeValue() {
    const auto all = NQDownloadCommand::searchForAttribute("v_id").size();
    const auto finished =
        NQDownloadCommand::searchAllForAttributeColumnColumnValue("v_id", "download_status", "4").size();
    // Both counts are unsigned and come from separate queries, so the test keeps the subtraction
    // from wrapping round to a huge number.
    const auto unfinished = all > finished ? all - finished : 0;
    if (const auto& setBadge = downloadTabHooks().setBadge) {
        // 20 unfinished downloads show as 20, and 21 or more show as 20+.
        setBadge(unfinished < 21 ? std::to_string(unfinished) : std::string("20+"));
    }
}

void GlobalInterface::notifyDownloadViewController(const ns::Value& object) {
    const auto& shown = downloadTabHooks().isDownloadTabShown;
    if (shown && shown()) {
        ns::NotificationCenter::shared()->post(kDownloadSingleFinishNotification, nullptr, object);
    }
}

void GlobalInterface::installDownloadTabHooks(DownloadTabHooks hooks) {
    downloadTabHooks() = std::move(hooks);
}
