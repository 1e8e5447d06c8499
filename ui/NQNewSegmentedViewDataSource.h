#pragma once

// What a new segmented view asks its owner, inside reloadData on the main thread: the segment count, and each
// segment's title, image sets (dictionaries as NQButtonWithBadge takes them), badge and title colours.

#include "platform/foundation/Value.h"
#include "platform/uikit/Color.h"

#include <optional>
#include <string>

class NQNewSegmentedView;

class NQNewSegmentedViewDataSource {
public:
    virtual ~NQNewSegmentedViewDataSource() = default;
    virtual int numberOfSegments(NQNewSegmentedView* view) = 0;
    virtual std::string newSegmentedViewTitleAtIndex(NQNewSegmentedView* view, int index) = 0;
    virtual ns::Value newSegmentedViewImageNormalAtIndex(NQNewSegmentedView* view, int index) = 0;
    virtual ns::Value newSegmentedViewImageSelectedAtIndex(NQNewSegmentedView* view, int index) = 0;
    // Optional; "0" (no badge) when not answered.
    virtual std::optional<std::string> newSegmentedViewBadgeValueAtIndex(NQNewSegmentedView* /*view*/, int /*index*/) {
        return std::string("0");
    }
    // Optional: the title colour of the unselected (false) or selected (true) look; nullopt keeps the button's.
    virtual std::optional<ui::Color> newSegmentedViewTextColorforSelectState(NQNewSegmentedView* /*view*/,
                                                                             bool /*selected*/) {
        return std::nullopt;
    }
};
