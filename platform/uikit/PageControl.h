#pragma once

// ui::PageControl: a row of dots, one per page, the current one highlighted. A tap on the right half goes one
// page forward, on the left half one back, and sends value-changed when the page moved.
// Thread: main thread only.

#include "platform/uikit/Control.h"

namespace ui {

class PageControl : public Control {
public:
    static constexpr double kDotSpacing = 16;

    PageControl();
    explicit PageControl(const Rect& frame);
    std::string className() const override { return "UIPageControl"; }

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page); // clamped; sends nothing
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    const Color& pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(const Color& c);
    const Color& currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const Color& c);

    Size sizeForNumberOfPages(int pages) const { return {kDotSpacing * pages, 36}; }
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;

private:
    void updateHidden();
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    Color tint_ = Color::colorWithWhiteAlpha(1, 0.4);
    Color currentTint_ = Color::whiteColor();
};

} // namespace ui
