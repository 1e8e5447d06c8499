#pragma once

// A list that grows page by page: it asks its delegate (held weakly) for the next page, takes the page and the
// total reported with the first one, and knows when everything has arrived. Only one page is asked at a time.
//
// Every request carries an id (pendingRequest()). An owner that hands the id back with the page gets late
// answers dropped: a page or failure for any other id than the one on its way (an older request, or one asked
// before clear) changes nothing. A failed page clears the loading state, so the next request asks the same
// page again.
//
// Thread: main thread only; delegate calls are made synchronously inside beginGetNextPageData, the append and
// failure calls, clear and the group setters.

#include "ui/NQDynamicDataSourceDelegate.h"
#include "ui/NQStaticDataSource.h"

#include <atomic>
#include <cstdint>
#include <memory>

class NQDynamicDataSource {
public:
    using Items = NQStaticDataSource::Items;
    using Groups = NQStaticDataSource::Groups;

    NQDynamicDataSource(int pageSize, std::weak_ptr<NQDynamicDataSourceDelegate> delegate);

    // Asks the delegate for the page at pageIndex() unless a request is already on its way.
    void beginGetNextPageData();
    // Takes a page (a non-array counts as an empty page). The count is the total; only the first page's counts.
    void appendDataCount(const ns::Value& page, int count);
    // The same for the request `request` only; answers whether the page was taken.
    bool appendDataCountRequest(const ns::Value& page, int count, std::uint64_t request);
    // The request `request` failed: loading ends, the page index stays. Answers whether it was the one on its way.
    bool pageFailed(std::uint64_t request);

    // The id of the request on its way; 0 when none.
    std::uint64_t pendingRequest() const { return pending_; }
    bool isLoading() const { return loading_; }
    bool isAllLoaded() const { return allLoaded_; }
    // The total count; -1 before the first page.
    int getDataCount() const { return dataCount_; }
    int pageIndex() const { return pageIndex_; }
    int pageSize() const { return pageSize_; }
    const Items& getData() const { return data_; }
    const Groups& getGroupData() const { return groupData_; }
    void setGroupSize(int groupSize);
    int groupSize() const { return groupSize_; }
    void reFillGroup();
    void appendToGroupStartIndex(const Items& items, int startIndex);
    // Back to empty: page index 0, total -1. A request on its way is dropped (its answer will be refused).
    void clear();
    // Tells the delegate the loading state.
    void setLoadState(bool loading);

    std::shared_ptr<NQDynamicDataSourceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQDynamicDataSourceDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    void finishLoading();

    Items data_;
    Groups groupData_;
    int pageIndex_ = 0;
    int pageSize_ = 0;
    int groupSize_ = 0;
    int dataCount_ = -1;
    bool allLoaded_ = false;
    std::atomic<bool> loading_ = false; // tested and set in one step, so two callers cannot both ask
    std::uint64_t pending_ = 0;
    std::uint64_t lastRequest_ = 0;
    std::weak_ptr<NQDynamicDataSourceDelegate> delegate_;
};
