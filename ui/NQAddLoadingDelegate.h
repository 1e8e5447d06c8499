#pragma once
// NQAddLoadingDelegate: how a view embedded in a page asks the page to show or remove the page's loading view.
// addScreenLoading covers the whole screen; a host without it shows nothing.
//
// Thread: main thread only.

class NQAddLoadingDelegate {
public:
    virtual ~NQAddLoadingDelegate() = default;
    virtual void addLoading(int loadingType) = 0;
    virtual void removeLoading() = 0;
    virtual void addScreenLoading(int /*loadingType*/) {}
};
