#pragma once

// What an NQColumnView asks and tells its delegate; both are required. Called on the main thread: widths during
// reloads and layout, the selection inside the touch dispatch when a finger goes down on a column.

class NQColumnView;

class NQColumnViewDelegate {
public:
    virtual ~NQColumnViewDelegate() = default;
    virtual float columnViewWidthForColumnAtIndex(NQColumnView* columnView, unsigned index) = 0;
    virtual void columnViewDidSelectColumnAtIndex(NQColumnView* columnView, unsigned index) = 0;
};
