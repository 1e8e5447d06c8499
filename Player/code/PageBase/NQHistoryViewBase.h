#pragma once

// What the tab pages use of the shared play-history pop-up, whose view belongs to the my page: it derives from
// this class and the app hands the shared instance to the tab pages through ViewControllerNavTargets.
// Main thread only.

#include "Player/code/PageBase/NQHistoryViewDelegate.h"
#include "ui/NQCustomPopView.h"

#include <memory>

class NQHistoryViewBase : public NQCustomPopView {
public:
    using NQCustomPopView::NQCustomPopView;

    // The view's delegate, held weakly.
    virtual void setDelegate(std::weak_ptr<NQHistoryViewDelegate> delegate) = 0;
    // Redraws the records; a first opening leaves edit mode.
    virtual void refreshWithAnimatedFirstOpenedFlag(bool animated, bool firstOpened) = 0;
    // On the window now.
    bool isShowing() const { return superview() != nullptr; }
};
