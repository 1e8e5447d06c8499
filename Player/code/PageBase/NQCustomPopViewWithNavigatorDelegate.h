#pragma once

// Told when a navigator pop-up closes. Optional (the default does nothing). Called on the main thread.

class NQCustomPopViewWithNavigatorDelegate {
public:
    virtual ~NQCustomPopViewWithNavigatorDelegate() = default;
    virtual void closeCustomPopViewWithNavigator() {}
};
