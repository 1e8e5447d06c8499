/*
 * Collects pages into one flat list and, when a group size is set, into groups as well. A request
 * marks loading and takes a new id before the delegate is asked; a page or a failure ends it.
 */
#include "ui/NQDynamicDataSource.h"

NQDynamicDataSource::NQDynamicDataSource(int pageSize, std::weak_ptr<NQDynamicDataSourceDelegate> delegate)
    : pageSize_(pageSize), delegate_(std::move(delegate)) {}

void NQDynamicDataSource::beginGetNextPageData() {
    if (loading_.exchange(true)) {
        return;
    }
    // Ids start at 1, leaving 0 to mean no request. The id is set before the delegate is called,
    // so it can be read there.
    pending_ = ++lastRequest_;
    setLoadState(true);
    if (auto d = delegate()) {
        d->getPageDataPageSize(pageIndex_, pageSize_);
    }
}

void NQDynamicDataSource::appendDataCount(const ns::Value& page, int count) {
    if (dataCount_ == -1) {
        dataCount_ = count;
    }
    const Items& items = page.items();
    const auto start = static_cast<int>(data_.size());
    data_.insert(data_.end(), items.begin(), items.end());
    if (groupSize_ > 0) {
        NQStaticDataSource::appendItemsToGroups(groupData_, data_, start, groupSize_);
    }
    // Progress is counted in pages, not items received: with a page size of 20 and a total of 45,
    // the third page gives 60 and ends the list. A total of 0 ends it after the first page.
    ++pageIndex_;
    // 64-bit: a huge page size must not wrap into "not yet".
    if (static_cast<std::int64_t>(pageIndex_) * pageSize_ >= dataCount_) {
        allLoaded_ = true;
        if (auto d = delegate()) {
            d->lastPageLoaded();
        }
    }
    finishLoading();
}

bool NQDynamicDataSource::appendDataCountRequest(const ns::Value& page, int count, std::uint64_t request) {
    if (request == 0 || request != pending_) {
        return false;
    }
    appendDataCount(page, count);
    return true;
}

bool NQDynamicDataSource::pageFailed(std::uint64_t request) {
    if (request == 0 || request != pending_) {
        return false;
    }
    finishLoading();
    return true;
}

void NQDynamicDataSource::finishLoading() {
    // Both marks are cleared before the delegate hears of it, so it can start the next request
    // from that call.
    pending_ = 0;
    loading_ = false;
    setLoadState(false);
}

void NQDynamicDataSource::setGroupSize(int groupSize) {
    groupSize_ = groupSize;
    reFillGroup();
}

void NQDynamicDataSource::reFillGroup() {
    if (groupSize_ <= 0) {
        return;
    }
    groupData_.clear();
    appendToGroupStartIndex(data_, 0);
    setLoadState(false);
}

void NQDynamicDataSource::appendToGroupStartIndex(const Items& items, int startIndex) {
    NQStaticDataSource::appendItemsToGroups(groupData_, items, startIndex, groupSize_);
}

void NQDynamicDataSource::clear() {
    allLoaded_ = false;
    dataCount_ = -1;
    data_.clear();
    groupData_.clear();
    pageIndex_ = 0;
    if (loading_) {
        // Comes last, so a delegate that asks again at once starts from page 0 of an empty list.
        finishLoading();
    }
}

void NQDynamicDataSource::setLoadState(bool loading) {
    if (auto d = delegate()) {
        d->loadStateChanged(loading);
    }
}
