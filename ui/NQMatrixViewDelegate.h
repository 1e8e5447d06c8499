#pragma once

// What the older matrix view tells and asks its delegate. Only the selection report is required; the questions
// answer nullopt when the delegate has no answer. The four editing and highlight messages are declared for
// delegates that share code with editable lists; the matrix view never sends them. Called on the main thread:
// selection inside the touch dispatch, scrolling wherever a table of the matrix scrolled, the strip questions
// once when a strip is made.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/ScrollView.h"

#include <optional>
#include <string>

class NQMatrixView;

class NQMatrixViewDelegate : public ui::ScrollViewDelegate {
public:
    // A cell was tapped (also the one already selected).
    virtual void matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) = 0;
    // The outer table (vertical) or a strip (sideways) scrolled; the argument tells which.
    virtual void matrixViewDidScroll(ui::ScrollView* /*scrollView*/) {}
    // Whether strips scroll sideways.
    virtual std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixView* /*matrixView*/) { return std::nullopt; }
    // Whether strips bounce even when their cells fit; any answer also lets them scroll. Not answered: strips
    // never bounce beyond their content.
    virtual std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixView* /*matrixView*/) {
        return std::nullopt;
    }
    virtual bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixView* /*matrixView*/) { return true; }
    // The reuse identifier of a strip's outer row; asked with row 0 and the strip in `section`.
    virtual std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixView* /*matrixView*/,
                                                                             ns::IndexPath /*indexPath*/) {
        return std::nullopt;
    }

    // Never sent by the matrix view.
    virtual int matrixViewEditingStyleForIndex(NQMatrixView* /*matrixView*/, ns::IndexPath /*indexPath*/) { return 0; }
    virtual void matrixViewCommitEditingStyleForRowAtIndexPath(NQMatrixView* /*matrixView*/, int /*style*/,
                                                               ns::IndexPath /*indexPath*/) {}
    virtual void matrixViewDidHighlightRowAtIndexPath(NQMatrixView* /*matrixView*/, ns::IndexPath /*indexPath*/) {}
    virtual void matrixViewDidUnhighlightRowAtIndexPath(NQMatrixView* /*matrixView*/, ns::IndexPath /*indexPath*/) {}
};
