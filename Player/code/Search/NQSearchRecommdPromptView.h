#pragma once

// The prompt over the recommended videos when a search finds nothing: "亲， 找不到 <keyword> 的相关视频" with the
// keyword in red (its first occurrence), "换个词试试？" below it and the caption "您可能感兴趣的视频" at the
// bottom, on the light grey of the result rows. The prompt line wraps at any character and the view grows with
// it: height(keyword) gives the row height the page uses.
// Thread: main thread only; no callbacks.

#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

class NQSearchRecommdPromptView : public ui::View {
public:
    static constexpr double kInnerWidth = 944;

    NQSearchRecommdPromptView(const ui::Rect& frame, const std::string& keyword);
    std::string className() const override { return "NQSearchRecommdPromptView"; }

    // The view's height for the keyword: the wrapped prompt line and the fixed lines and gaps around it.
    static int height(const std::string& keyword);

    const std::shared_ptr<ui::Label>& promptLabel() const { return promptLabel_; }
    const std::shared_ptr<ui::Label>& secondLabel() const { return secondLabel_; }
    const std::shared_ptr<ui::Label>& captionLabel() const { return captionLabel_; }

private:
    std::shared_ptr<ui::Label> promptLabel_;
    std::shared_ptr<ui::Label> secondLabel_;
    std::shared_ptr<ui::Label> captionLabel_;
};
