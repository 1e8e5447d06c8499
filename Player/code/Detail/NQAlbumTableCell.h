#pragma once

// NQAlbumTableCell: one episode row of the detail page's list tables: an outlined, row-wide download button
// its owner titles and sets (play rows keep it in state 0 and untouchable). A row of a plain table: not turned.
// Main thread only.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class NQMovieDownloadButton;

class NQAlbumTableCell : public ui::TableViewCell {
public:
    NQAlbumTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~NQAlbumTableCell() override;

    std::string className() const override { return "NQAlbumTableCell"; }

    const std::shared_ptr<NQMovieDownloadButton>& detailButton() const { return detailButton_; }
    void setDetailButton(std::shared_ptr<NQMovieDownloadButton> view) { detailButton_ = std::move(view); }

private:
    std::shared_ptr<NQMovieDownloadButton> detailButton_;
};
