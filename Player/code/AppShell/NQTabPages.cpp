/*
 * Builds the first pages of the tab bar's navigators, turning the dispatcher's loose filter values
 * into typed models on the way to a channel page.
 */
#include "Player/code/AppShell/NQTabPages.h"

#include "Player/code/Catalogue/FilterModel.h"
#include "Player/code/Catalogue/IndexViewController.h"
#include "Player/code/Catalogue/SubjectViewController.h"
#include "platform/foundation/Object.h"

namespace tab_pages {

std::shared_ptr<ui::ViewController> makeHomePage() {
    return ns::make<IndexViewController>();
}

std::shared_ptr<ui::ViewController> makeSubjectPage(int type) {
    return std::make_shared<SubjectViewController>(type, "");
}

ChannelPage::Filters filtersOf(const ns::Value& filters) {
    ChannelPage::Filters out;
    for (const auto& item : filters) {
        // An item that yields no model is skipped, so the result can be shorter than the input but
        // holds no null entry.
        if (auto filter = NQJSONModel::modelWithJSON<FilterModel>(item)) {
            out.push_back(std::move(filter));
        }
    }
    return out;
}

std::shared_ptr<ChannelPage> makeChannelPage(const std::string& cid, const std::string& title, bool album,
                                             bool filtered, const ns::Value& filters) {
    // The flag decides, not the list: an empty list still takes the filtered constructor, and
    // without the flag the filters are ignored.
    if (filtered) {
        return std::make_shared<ChannelPage>(cid, title, filtersOf(filters), "", album);
    }
    return std::make_shared<ChannelPage>(cid, title, album);
}

} // namespace tab_pages
