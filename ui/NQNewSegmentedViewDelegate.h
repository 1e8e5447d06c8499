#pragma once

// What a new segmented view tells its owner: a tap that changed the selection. Sent on the main thread inside
// touch dispatch, before selectedSegmentIndex changes (the old index is still readable).

class NQNewSegmentedView;

class NQNewSegmentedViewDelegate {
public:
    virtual ~NQNewSegmentedViewDelegate() = default;
    virtual void newSegmentedViewDidSelectedTabAtIndex(NQNewSegmentedView* view, int index) = 0;
};
