#pragma once

// The search page, opened from the search button of the tab pages. The search itself (its input, suggestions and
// result pages) is not part of the app yet: the page shows the base page's frame only and says so in the log when
// it loads. setEntry keeps the name of the page it was opened from.
//
// Main thread only.

#include <string>

#include "Player/code/AppShell/Base/CommonViewController.h"

class SearchViewController : public CommonViewController {
public:
    std::string className() const override { return "SearchViewController"; }

    const std::string& entry() const { return entry_; }
    void setEntry(std::string entry) { entry_ = std::move(entry); }

    void loadView() override;

    // Makes this page the search page of the tab pages' search button (ViewControllerNavTargets::makeSearchPage).
    static void installNavigationEntry();

private:
    std::string entry_;
};
