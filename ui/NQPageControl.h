#pragma once

// A row of page dots drawn from two pictures, one for the current page and one for the others, centred in the
// view (the row counts one trailing gap, so it sits half a gap left of the exact centre). The dots are image
// views tagged 1 ... page count. A current page outside the pages shows every dot inactive.
// Main thread only; makes no callbacks.

#include "platform/uikit/View.h"

#include <string>

class NQPageControl : public ui::View {
public:
    static constexpr const char* kDefaultActiveImageName = "index_dot_active.png";
    static constexpr const char* kDefaultInactiveImageName = "index_dot_inactive.png";

    NQPageControl();
    explicit NQPageControl(const ui::Rect& frame);

    std::string className() const override { return "NQPageControl"; }

    int numberOfPages() const { return numberOfPages_; }
    // Replaces every subview with one dot a page.
    void setNumberOfPages(int pages);
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    double diameter() const { return diameter_; }
    void setDiameter(double diameter);
    double space() const { return space_; }
    void setSpace(double space);
    // Blank means the default picture; the dots change at the next updateDots.
    const std::string& dotActiveImageName() const { return dotActiveImageName_; }
    void setDotActiveImageName(const std::string& name) { dotActiveImageName_ = name; }
    const std::string& dotInactiveImageName() const { return dotInactiveImageName_; }
    void setDotInactiveImageName(const std::string& name) { dotInactiveImageName_ = name; }

    void updateDots();

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    double diameter_ = 16;
    double space_ = 16;
    std::string dotActiveImageName_;
    std::string dotInactiveImageName_;
};
