#include "Player/code/Search/SearchViewController.h"

#include "Player/code/AppShell/Base/ViewControllerNavManager.h"
#include "platform/foundation/Log.h"

void SearchViewController::loadView() {
    CommonViewController::loadView();
    ns::log::warning("search is not available");
}

void SearchViewController::installNavigationEntry() {
    ViewControllerNavManager::targets().makeSearchPage = [](const std::string& entry) {
        auto page = std::make_shared<SearchViewController>();
        page->setEntry(entry);
        return page;
    };
}
