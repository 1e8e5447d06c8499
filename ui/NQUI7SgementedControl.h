#pragma once

// The system segmented control restyled flat: a clear normal background, a rounded (4) selected background in
// the tint, tint-coloured titles and border, a white title on the selected segment.
// Main thread only; actions as ui::SegmentedControl.

#include "platform/uikit/SegmentedControl.h"

#include <string>

class NQUI7SgementedControl : public ui::SegmentedControl {
public:
    static constexpr int kDefaultFontSize = 13;

    NQUI7SgementedControl();
    explicit NQUI7SgementedControl(const ui::Rect& frame);

    std::string className() const override { return "NQUI7SgementedControl"; }

    int fontSize() const { return fontSize_; }
    // Takes effect at the next setTintColorWithFrame; below 1 means 13.
    void setTitleSize(int size) { fontSize_ = size; }
    // The flat look in colour c; the frame's height is the selected background's.
    void setTintColorWithFrame(const ui::Color& color, const ui::Rect& frame);

private:
    int fontSize_ = 0;
};
