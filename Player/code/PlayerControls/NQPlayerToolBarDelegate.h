#pragma once

// What the half-screen player's tool bar tells its delegate (the player container): a button was pressed.
// Action 1 is the back button. Thread: main thread, inside the tap.

class NQPlayerToolBarDelegate {
public:
    virtual ~NQPlayerToolBarDelegate() = default;
    virtual void playerToolBarActionSelected(int /*action*/, bool /*selected*/) {}
};
