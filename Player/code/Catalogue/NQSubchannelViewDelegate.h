#pragma once
// What the filtered sub-channel list asks of its channel page. Both are required. Called on the main thread.

class NQSubchannelViewDelegate {
public:
    virtual ~NQSubchannelViewDelegate() = default;
    // The list got no data: show the no-network state.
    virtual void showOutOfNetWork() = 0;
    // YES while the page shows the filtered list (its segment's index 1).
    virtual bool isSelectSubchannel() = 0;
};
