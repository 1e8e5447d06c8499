#pragma once

// Told which action of a custom alert was tapped. The alert stays open: the delegate closes it (close:).
// Called on the main thread, inside the touch dispatch.

class NQCustomAlertView;

class NQCustomAlertViewDelegate {
public:
    virtual ~NQCustomAlertViewDelegate() = default;
    // index: the action's place in the titles given, from 0.
    virtual void customAlertViewActionAtIndex(NQCustomAlertView* alert, int index) = 0;
};
