#pragma once

// One section of a list: either the item section (isMainBody, the data items, each handed the row margin) or a
// section showing one fixed body view inside its margins; either may have a header view.
// Thread: main thread only.

#include "Utility/Layout/LayoutTools.h"
#include "platform/uikit/View.h"

#include <memory>

class NQSectionInfo {
public:
    // A body section.
    NQSectionInfo(std::shared_ptr<ui::View> sectionHeader, std::shared_ptr<ui::View> sectionBody, ui::Size headerSize,
                  ui::Size bodySize, layout_margin bodyMargin);
    // The item section.
    NQSectionInfo(std::shared_ptr<ui::View> sectionHeader, ui::Size headerSize, layout_margin rowMargin);

    bool isMainBody() const { return isMainBody_; }
    void setIsMainBody(bool isMainBody) { isMainBody_ = isMainBody; }
    const std::shared_ptr<ui::View>& sectionHeader() const { return sectionHeader_; }
    void setSectionHeader(std::shared_ptr<ui::View> view) { sectionHeader_ = std::move(view); }
    const std::shared_ptr<ui::View>& sectionBody() const { return sectionBody_; }
    void setSectionBody(std::shared_ptr<ui::View> view) { sectionBody_ = std::move(view); }
    ui::Size headerSize() const { return headerSize_; }
    void setHeaderSize(ui::Size size) { headerSize_ = size; }
    ui::Size bodySize() const { return bodySize_; }
    void setBodySize(ui::Size size) { bodySize_ = size; }
    layout_margin bodyMargin() const { return bodyMargin_; }
    void setBodyMargin(layout_margin margin) { bodyMargin_ = margin; }
    layout_margin rowMargin() const { return rowMargin_; }
    void setRowMargin(layout_margin margin) { rowMargin_ = margin; }

private:
    bool isMainBody_ = false;
    std::shared_ptr<ui::View> sectionHeader_;
    std::shared_ptr<ui::View> sectionBody_;
    ui::Size headerSize_;
    ui::Size bodySize_;
    layout_margin bodyMargin_;
    layout_margin rowMargin_;
};
