#pragma once

// A label whose height follows its text: as many lines as the one-line width needs at the label's width, up
// to nMaxLines (set it before the text), each as tall as the one-line height; origin and width stay.
// Main thread only.

#include "platform/uikit/Label.h"

#include <string>

class NQAutoResizeLabel : public ui::Label {
public:
    NQAutoResizeLabel();
    explicit NQAutoResizeLabel(const ui::Rect& frame);

    std::string className() const override { return "NQAutoResizeLabel"; }

    int nMaxLines() const { return nMaxLines_; }
    void setNMaxLines(int lines) { nMaxLines_ = lines; }
    // A blank text becomes "" (one line).
    void setText(const std::string& text) override;

private:
    int nMaxLines_ = 0;
};
