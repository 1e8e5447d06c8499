#pragma once
// What a channel's main view asks of its page when a block's link is opened. Both are required. Called on the
// main thread.
#include "Player/code/Catalogue/FilterModel.h"

#include <memory>
#include <string>
#include <vector>

class NQMainChannelViewDelegate {
public:
    using Filters = std::vector<std::shared_ptr<FilterModel>>;
    virtual ~NQMainChannelViewDelegate() = default;
    // Show this channel's filtered list with the filter.
    virtual void enterSubChannelWithFilterArrayWithFilterTitle(const Filters& filters, const std::string& title) = 0;
    // Open another channel's page on its filtered list with the filter.
    virtual void pushToSubchannelViewControllerWithCidWithTitleWithFilterArray(const std::string& cid,
                                                                               const std::string& title,
                                                                               const Filters& filters) = 0;
};
