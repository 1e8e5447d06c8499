#pragma once

// Told which action of a custom action sheet was tapped; optional (by default nothing happens). The sheet stays
// open: the delegate closes it (close:). Called on the main thread, inside the touch dispatch.

class NQCustomActionSheet;

class NQCustomActionSheetDelegate {
public:
    virtual ~NQCustomActionSheetDelegate() = default;
    // index: the action's place in the list, from 0.
    virtual void customActionSheetActionAtIndex(NQCustomActionSheet* /*sheet*/, int /*index*/) {}
};
