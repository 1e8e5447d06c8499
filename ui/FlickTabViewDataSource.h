#pragma once

// What a FlickTabView asks for its tabs: the count, titles, the name of each button's background picture and
// the selection picture. Called on the main thread, inside reloadData (also from the view's constructor).

#include <memory>
#include <string>

namespace ui {
class Image;
}

class FlickTabView;

class FlickTabViewDataSource {
public:
    virtual ~FlickTabViewDataSource() = default;
    virtual int numberOfTabsInScrollTabView(FlickTabView* view) = 0;
    // Sizes the button and is its title.
    virtual std::string scrollTabViewTitleForTabAtIndex(FlickTabView* view, int index) = 0;
    // A name without a picture gives no picture ("" included).
    virtual std::string scrollTabViewImageNormalForTabAtIndex(FlickTabView* view, int index) = 0;
    // Asked for index 0, outside equal-width mode.
    virtual std::string scrollTabViewImageSelectedForTabAtIndex(FlickTabView* view, int index) = 0;
    // Optional: a picture that wins over the named selection picture; null when not answered.
    virtual std::shared_ptr<ui::Image> imageRoundSelected(FlickTabView* /*view*/) { return nullptr; }
    // Optional: a divider at the right end of every button but the last.
    virtual bool isNeedRightLine(FlickTabView* /*view*/) { return false; }
};
