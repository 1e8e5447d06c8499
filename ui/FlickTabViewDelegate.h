#pragma once

// What a FlickTabView tells: a tab was chosen (by a tap, also of the selected tab, or by selectTabAtIndex).
// Called on the main thread, inside touch dispatch or the selecting call.

class FlickTabView;

class FlickTabViewDelegate {
public:
    virtual ~FlickTabViewDelegate() = default;
    virtual void scrollTabViewDidSelectedTabAtIndex(FlickTabView* /*view*/, int /*index*/) {}
};
