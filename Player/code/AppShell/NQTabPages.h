#pragma once
// The pages the root tab bar's navigators start with: the home page, the chart and topics pages and the channel
// pages.
//
// Thread: main thread.
#include "Player/code/Catalogue/NQNewChannelViewController.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

namespace tab_pages {

using ChannelPage = NQNewChannelViewController;

std::shared_ptr<ui::ViewController> makeHomePage();
// type 1 topics, 2 charts.
std::shared_ptr<ui::ViewController> makeSubjectPage(int type);
// With `filtered` the page opens on the filtered list of `filters` (a list of filter objects as the dispatcher
// hands them on).
std::shared_ptr<ChannelPage> makeChannelPage(const std::string& cid, const std::string& title, bool album,
                                             bool filtered, const ns::Value& filters);
// The dispatcher's filter objects as the channel page reads them; entries that are no filter object are left out.
ChannelPage::Filters filtersOf(const ns::Value& filters);

} // namespace tab_pages
