#pragma once

// What the half-screen player's tool bar tells its delegate (the player container): a button was pressed, after
// the bar's own handling. The action is the button's tag (NQPlayerToolBar::kTag...; 1 is the back button),
// selected its selected state after the tap (for the play button: true means playing). The only operation is
// optional: the default does nothing. Thread: main thread, inside the tap.

class NQPlayerToolBarDelegate {
public:
    virtual ~NQPlayerToolBarDelegate() = default;
    virtual void playerToolBarActionSelected(int /*action*/, bool /*selected*/) {}
};
