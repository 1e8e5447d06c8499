#pragma once

// What a segmented view asks and tells its owner, every method optional: the title font size of looks 2 and 3
// (asked on insert), and each selection (by touch-down or setSelectedSegmentIndex), told twice in this order.
// Main thread only.

#include <optional>

class NQSegmentedView;

class NQSegmentedViewDelegate {
public:
    virtual ~NQSegmentedViewDelegate() = default;
    // nullopt: 18.
    virtual std::optional<double> segmentFont() { return std::nullopt; }
    virtual void segmentValueChange(int /*index*/) {}
    virtual void segmentValueChangedIndex(NQSegmentedView* /*view*/, int /*index*/) {}
};
