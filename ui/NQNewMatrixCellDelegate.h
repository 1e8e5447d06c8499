#pragma once

// Told when a touch ends on an NQNewMatrixCell. Optional: the default does what "not answered" means.
// Called on the main thread inside the touch dispatch.

class NQNewMatrixCellDelegate {
public:
    virtual ~NQNewMatrixCellDelegate() = default;
    // `item` is the favourite button's row.
    virtual void didSelectItem(int /*item*/) {}
};
