#include "Player/code/Account/NQLoginViewController.h"

#include "Player/code/AppShell/Base/ViewControllerNavManager.h"
#include "platform/foundation/Log.h"

void NQLoginViewController::loadView() {
    CommonPopViewController::loadView();
    ns::log::warning("login is not available");
}

void NQLoginViewController::installNavigationEntry() {
    ViewControllerNavManager::targets().makeLoginPage = [](std::weak_ptr<NQLoginViewControllerDelegate> delegate) {
        auto page = std::make_shared<NQLoginViewController>();
        page->setDelegate(std::move(delegate));
        return page;
    };
}
