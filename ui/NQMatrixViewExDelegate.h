#pragma once

// What a matrix view tells and asks its delegate. Only the selection report is required; the questions answer
// nullopt when the delegate has no answer, and the matrix view then keeps the platform's behaviour. Called on
// the main thread: selection inside the touch dispatch, scrolling wherever a table of the matrix scrolled,
// the strip questions once when a strip is made.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/ScrollView.h"

#include <optional>
#include <string>

class NQMatrixViewEx;

class NQMatrixViewExDelegate : public ui::ScrollViewDelegate {
public:
    // A cell was tapped (also the one already selected).
    virtual void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) = 0;
    // The outer table (vertical) or a strip (sideways) scrolled; the argument tells which.
    virtual void matrixViewDidScroll(ui::ScrollView* /*scrollView*/) {}
    // Whether strips scroll sideways.
    virtual std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixViewEx* /*matrixView*/) { return std::nullopt; }
    // Whether strips bounce even when their cells fit; any answer also lets them scroll.
    virtual std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx* /*matrixView*/) {
        return std::nullopt;
    }
    virtual bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx* /*matrixView*/) { return true; }
    // The reuse identifier of a strip's outer row; asked with row 0 and the strip in `section`.
    virtual std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx* /*matrixView*/,
                                                                             ns::IndexPath /*indexPath*/) {
        return std::nullopt;
    }
    // A fixed size for the selection indicator, which then rests centred on the bottom of the cell.
    virtual std::optional<ui::Size> matrixViewIndictorViewSizeInIndex() { return std::nullopt; }
};
