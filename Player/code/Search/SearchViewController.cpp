#include "Player/code/Search/SearchViewController.h"

#include <cstdio>

#include "Player/code/AppShell/Base/ViewControllerNavManager.h"

void SearchViewController::loadView() {
    CommonViewController::loadView();
    std::fprintf(stderr, "qiro: search is not available\n");
}

void SearchViewController::installNavigationEntry() {
    ViewControllerNavManager::targets().makeSearchPage = [](const std::string& entry) {
        auto page = std::make_shared<SearchViewController>();
        page->setEntry(entry);
        return page;
    };
}
