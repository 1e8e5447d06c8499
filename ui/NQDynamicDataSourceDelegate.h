#pragma once

// The supplier of an NQDynamicDataSource's pages. Called on the main thread.

class NQDynamicDataSourceDelegate {
public:
    virtual ~NQDynamicDataSourceDelegate() = default;
    // Start fetching the zero-based page; hand it over later with appendDataCountRequest (or report a failure
    // with pageFailed), passing the source's pendingRequest() as it is now.
    virtual void getPageDataPageSize(int pageIndex, int pageSize) = 0;
    // true when a request starts; false when a page arrived or failed, a request was dropped by clear, or the
    // groups were rebuilt.
    virtual void loadStateChanged(bool /*loading*/) {}
    // Once, when the last page has arrived.
    virtual void lastPageLoaded() {}
};
