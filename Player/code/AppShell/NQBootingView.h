#pragma once
// The boot screen shown over the window at launch and again after a long stay in the background. This one has
// no boot picture and no boot ad to show yet, so it ends at once: show() posts "BootingShowFinishedNotification"
// with object "0" before it returns, which is what the full screen does when it has nothing to show.
//
// Thread: main thread.
#include "platform/uikit/View.h"

class NQBootingView : public ui::View {
public:
    static constexpr const char* kBootingShowFinishedNotification = "BootingShowFinishedNotification";

    NQBootingView() : ui::View(ui::Rect(0, 0, 0, 0)) {}
    std::string className() const override { return "NQBootingView"; }

    void show(bool animated);
};
