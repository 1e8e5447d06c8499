#pragma once

// NQPlayCell: one episode number of a play grid (the detail page, the search episode view): an outlined
// button its owner titles, enables and targets. Turned a quarter turn at creation (it stands in a matrix strip).
// Main thread only.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class NQUIButton;

class NQPlayCell : public ui::TableViewCell {
public:
    NQPlayCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~NQPlayCell() override;

    std::string className() const override { return "NQPlayCell"; }

    const std::shared_ptr<NQUIButton>& detailButton() const { return detailButton_; }
    void setDetailButton(std::shared_ptr<NQUIButton> view) { detailButton_ = std::move(view); }

private:
    std::shared_ptr<NQUIButton> detailButton_;
};
