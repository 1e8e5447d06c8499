#pragma once

// A caption whose characters are spread evenly over the view's width, the last two together at the right
// edge; a caption too wide for the view is one label from the left. Built once by drawString.
// Main thread only.

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/View.h"

#include <string>

class NQCateLabel : public ui::View {
public:
    NQCateLabel(const ui::Rect& frame, const std::string& title, const ui::Font& font, const ui::Color& color);

    std::string className() const override { return "NQCateLabel"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const ui::Font& titleFont() const { return titleFont_; }
    void setTitleFont(const ui::Font& font) { titleFont_ = font; }
    const ui::Color& titleColor() const { return titleColor_; }
    void setTitleColor(const ui::Color& color) { titleColor_ = color; }

    // Adds the character labels for the current title, font and colour.
    void drawString();

private:
    std::string title_;
    ui::Font titleFont_;
    ui::Color titleColor_;
};
