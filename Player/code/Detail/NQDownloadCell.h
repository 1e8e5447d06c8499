#pragma once

// NQDownloadCell: one episode of the detail page's download grid: an outlined download button whose state,
// images and delegate its owner sets. Turned a quarter turn at creation (it stands in a matrix strip).
// Main thread only.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class NQMovieDownloadButton;

class NQDownloadCell : public ui::TableViewCell {
public:
    NQDownloadCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~NQDownloadCell() override;

    std::string className() const override { return "NQDownloadCell"; }

    const std::shared_ptr<NQMovieDownloadButton>& detailButton() const { return detailButton_; }
    void setDetailButton(std::shared_ptr<NQMovieDownloadButton> view) { detailButton_ = std::move(view); }

private:
    std::shared_ptr<NQMovieDownloadButton> detailButton_;
};
