#pragma once

// A block of name/value pairs laid out one under the other, each value wrapping beside its name, cut off at
// the first pair that no longer fits. The labels live in viewFrame (made by the first layout) inside the
// inner spaces. A pair is a dictionary {"name", "value"}; any other element is a value without a name.
// Setting fields lays nothing out: call resetLayout. Main thread only.

#include "platform/foundation/Value.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"
#include "ui/Palette.h"

#include <memory>
#include <string>

class NQLabelContainer : public ui::View {
public:
    NQLabelContainer();
    explicit NQLabelContainer(const ui::Rect& frame);

    std::string className() const override { return "NQLabelContainer"; }

    const std::shared_ptr<ui::View>& viewFrame() const { return viewFrame_; }
    void setViewFrame(std::shared_ptr<ui::View> view) { viewFrame_ = std::move(view); }
    const ns::Value& arrayContent() const { return arrayContent_; }
    void setArrayContent(ns::Value content) { arrayContent_ = std::move(content); }
    int nMaxLinesOfUnit() const { return nMaxLinesOfUnit_; }
    void setNMaxLinesOfUnit(int lines) { nMaxLinesOfUnit_ = lines; }
    double fVSpace() const { return fVSpace_; }
    void setFVSpace(double space) { fVSpace_ = space; }
    double fHSpace() const { return fHSpace_; }
    void setFHSpace(double space) { fHSpace_ = space; }
    double fVGap() const { return fVGap_; }
    void setFVGap(double gap) { fVGap_ = gap; }
    double fFontSize() const { return fFontSize_; }
    void setFFontSize(double size) { fFontSize_ = size; }
    const ui::Color& colorText() const { return colorText_; }
    void setColorText(const ui::Color& color) { colorText_ = color; }
    // 0 centre, 1 top, 2 bottom (any other value: top).
    int containerAlignment() const { return containerAlignment_; }
    void setContainerAlignment(int alignment) { containerAlignment_ = alignment; }
    // When set, resetLayout shrinks the container's height to its content.
    bool bClipBottomSpace() const { return bClipBottomSpace_; }
    void setBClipBottomSpace(bool clip) { bClipBottomSpace_ = clip; }

    void resetLayout();

protected:
    NQLabelContainer(const ui::Rect& frame, const ui::Color& textColor);

private:
    std::shared_ptr<ui::View> viewFrame_;
    ns::Value arrayContent_;
    int nMaxLinesOfUnit_ = 1;
    double fVSpace_ = 0;
    double fHSpace_ = 0;
    double fVGap_ = 0;
    double fFontSize_ = 12;
    ui::Color colorText_ = palette::greyText();
    int containerAlignment_ = 0;
    bool bClipBottomSpace_ = false;
};
