#include "Player/code/Account/NQLoginViewController.h"

#include <cstdio>

#include "Player/code/AppShell/Base/ViewControllerNavManager.h"

void NQLoginViewController::loadView() {
    CommonPopViewController::loadView();
    std::fprintf(stderr, "qiro: login is not available\n");
}

void NQLoginViewController::installNavigationEntry() {
    ViewControllerNavManager::targets().makeLoginPage = [](std::weak_ptr<NQLoginViewControllerDelegate> delegate) {
        auto page = std::make_shared<NQLoginViewController>();
        page->setDelegate(std::move(delegate));
        return page;
    };
}
