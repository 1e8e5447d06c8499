#pragma once

// What a next-page view asks and tells the page that owns it. Both are required. Called on the main thread,
// inside the owner's forwarded scroll events and inside reloadData.

class NQDropDownRefreshViewDelegate {
public:
    virtual ~NQDropDownRefreshViewDelegate() = default;

    // YES while there are more pages to load.
    virtual bool isNeedRefresh() = 0;
    // Load the next page now. The owner answers, on every outcome (data, empty, failure), with the view's
    // done step, or no further page is ever asked for.
    virtual void DropDownRefreshViewLoadData() = 0;
};
