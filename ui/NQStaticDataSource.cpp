/*
 * Keeps a flat item list and rebuilds its groups from the start whenever the items or a positive
 * group size are set.
 */
#include "ui/NQStaticDataSource.h"

void NQStaticDataSource::appendItemsToGroups(Groups& groups, const Items& items, int startIndex, int groupSize) {
    if (groupSize <= 0 || startIndex < 0) {
        return;
    }
    auto index = static_cast<std::size_t>(startIndex);
    const auto size = static_cast<std::size_t>(groupSize);
    while (index < items.size()) {
        // With size 3 and groups [[a, b]], the items c, d, e, f give [[a, b, c], [d, e, f]].
        if (groups.empty() || groups.back().size() >= size) {
            groups.emplace_back();
        }
        auto& target = groups.back();
        while (target.size() < size && index < items.size()) {
            target.push_back(items[index++]);
        }
    }
}

void NQStaticDataSource::setData(const ns::Value& data) {
    if (!data.isArray()) {
        return;
    }
    data_.clear();
    // Emptied here too, because reFillGroup returns before clearing when there is no group size,
    // and old groups would outlive their items.
    groupData_.clear();
    if (!data.empty()) {
        data_ = data.items();
        reFillGroup();
    }
}

void NQStaticDataSource::setGroupSize(int groupSize) {
    groupSize_ = groupSize;
    reFillGroup();
}

void NQStaticDataSource::clear() {
    data_.clear();
    groupData_.clear();
}

void NQStaticDataSource::reFillGroup() {
    if (groupSize_ <= 0) {
        return;
    }
    groupData_.clear();
    appendToGroupStartIndex(data_, 0);
}

void NQStaticDataSource::appendToGroupStartIndex(const Items& items, int startIndex) {
    appendItemsToGroups(groupData_, items, startIndex, groupSize_);
}
