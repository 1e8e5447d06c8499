#pragma once

// A rank drawn as italic text: grey at size 30, blue for the top three, size 60 for the first; the label
// sits in the right third for one digit and from W/3 + 10 for two. Values below 1 are ignored.
// Main thread only.

#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

class NQStyleLabel : public ui::View {
public:
    NQStyleLabel();
    explicit NQStyleLabel(const ui::Rect& frame);
    NQStyleLabel(const ui::Rect& frame, int value);

    std::string className() const override { return "NQStyleLabel"; }

    const std::shared_ptr<ui::Label>& styleLabel() const { return styleLabel_; }
    int indexValue() const { return indexValue_; }
    void setIndexValue(int value);

private:
    std::shared_ptr<ui::Label> styleLabel_;
    int indexValue_ = 0;
};
