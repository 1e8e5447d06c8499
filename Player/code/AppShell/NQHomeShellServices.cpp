/*
 * Fills the set of callbacks through which the home page reaches the tab bar, the app delegate,
 * the boot-picture table and the share play-page fetch. Both entry points end in
 * IndexViewController::setShellServices: the early one reads the current set and changes one
 * callback, while the full one builds a fresh set and replaces the whole. The callbacks look up
 * the delegate and the tab bar when they are called, not at install, and the yes-or-no queries
 * answer false if the one they need is gone.
 */
#include "Player/code/AppShell/NQHomeShellServices.h"

#include "Player/code/AppShell/BootImageCommand.h"
#include "Player/code/AppShell/NQFirstPagePopView.h"
#include "Player/code/AppShell/NQTabBarController.h"
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "Player/code/Catalogue/IndexViewController.h"
#include "WeiBo/NQSharePlayUrlData.h"
#include "platform/foundation/DateFormatter.h"

namespace {

// The home page writes "" for a missing date.
std::optional<ns::Date> dateOf(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return ns::DateFormatter::parse(text, BootImageCommand::kDateFormat);
}

std::function<void()> sharePlayUrlLoader() {
    return [] {
        // Kept until the next home page asks again, so the answer finds its receiver.
        static std::shared_ptr<NQSharePlayUrlData> loader;
        // One static serves both installs, since they share this lambda. A second call releases
        // this reference to the earlier loader before the new request starts.
        loader = ns::make<NQSharePlayUrlData>();
        loader->startRequest();
    };
}

} // namespace

void NQHomeShellServices::installSharePlayUrlLoader() {
    // Starting from the current set keeps callbacks that are already installed; a blank set here
    // would wipe them.
    IndexShellServices shell = IndexViewController::shellServices();
    shell.loadSharePlayUrls = sharePlayUrlLoader();
    IndexViewController::setShellServices(std::move(shell));
}

void NQHomeShellServices::install(std::weak_ptr<NQTabBarController> tabBar) {
    IndexShellServices shell;
    shell.isBootingFinished = [] {
        const auto delegate = QiroZazeClientAppDelegate::shared();
        return delegate && delegate->isBootingFinished();
    };
    shell.isHomeTabSelected = [tabBar] {
        const auto bar = tabBar.lock();
        return bar && bar->isTabbarSelectedOfClass<IndexViewController>();
    };
    shell.searchAllBootPictures = [] {
        std::vector<IndexShellServices::BootPicture> pictures;
        for (const auto& row : BootImageCommand::searchAll()) {
            pictures.push_back({row.name, row.priority});
        }
        return pictures;
    };
    shell.deleteBootPictureByName = [](const std::string& name) { return BootImageCommand::deleteByName(name); };
    shell.insertBootPicture = [](const std::string& name, const std::string& start, const std::string& end,
                                 int priority, const std::string& type, const std::string& id) {
        return BootImageCommand::insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(
            name, dateOf(start), dateOf(end), priority, type, id);
    };
    shell.deleteBootPicturesByPriority = [](int priority) { return BootImageCommand::deleteByPriority(priority); };
    shell.launchedByPush = [] {
        const auto delegate = QiroZazeClientAppDelegate::shared();
        if (!delegate) {
            return false;
        }
        const ns::Value push = delegate->launchOptions().value(QiroZazeClientAppDelegate::kRemoteNotificationLaunchKey);
        // An empty dictionary counts as no push, the same as an entry of another type.
        return push.isDictionary() && !push.empty();
    };
    shell.showFirstPagePopView = [](const std::shared_ptr<PopinfoModel>& popinfo) {
        NQFirstPagePopView::shardedFirstPageView()->showWithPopinfo(popinfo);
    };
    shell.locationUpdating = [tabBar] {
        if (const auto bar = tabBar.lock()) {
            bar->locationUpdating();
        }
    };
    // The set began blank, so the loader is added again; without this line the one from
    // installSharePlayUrlLoader would be lost.
    shell.loadSharePlayUrls = sharePlayUrlLoader();
    IndexViewController::setShellServices(std::move(shell));
}
