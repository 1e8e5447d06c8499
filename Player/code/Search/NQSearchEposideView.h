#pragma once

// The episode grid of an album card in the search results: up to ten episode numbers, five to a row. A number of
// the service's own site plays that episode; one of another site hands its web address to the delegate (the album
// header) to open as a page. A tapped number stays marked through reloads: the album record keeps the choice.
//
// Made with ns::make (its grid and buttons reach it through weak references). Main thread only; the delegate is
// held weakly.

#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <memory>
#include <string>

class NQMatrixViewEx;
class NQUIButton;

// Whoever opens another site's episodes and programmes as web pages.
class NQSearchEposideViewDelegate {
public:
    virtual ~NQSearchEposideViewDelegate() = default;
    virtual void pushToWebViewWithUrlTitle(const std::string& url, const std::string& title) = 0;
};

class NQSearchEposideView : public ui::View,
                            public ns::Object,
                            public NQMatrixViewExDataSource,
                            public NQMatrixViewExDelegate {
public:
    static constexpr int kMaxEpisodes = 10;
    static constexpr int kPerRow = 5;
    static constexpr double kCellWidth = 45;
    static constexpr double kCellHeight = 35;
    static constexpr const char* kCellIdentifier = "playMatrixCell";

    NQSearchEposideView(const ui::Rect& frame, int indexRow, std::shared_ptr<NQSearchAlbumData> album);
    std::string className() const override { return "NQSearchEposideView"; }

    std::shared_ptr<NQSearchEposideViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSearchEposideViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<NQSearchAlbumData>& searchAlbumData() const { return searchAlbumData_; }
    const std::shared_ptr<NQMatrixViewEx>& playMatrixView() const { return playMatrixView_; }
    int indexRow() const { return indexRow_; }
    int totalCount() const { return totalCount_; }

    // The episodes of another site when the album's source is "2", else the service's own.
    static int episodeCount(const NQSearchAlbumData& album);
    static std::string episodeLabel(const NQSearchAlbumData& album, int index);

    void playMovie(NQUIButton& button);
    void playWithIndex(int index);

    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return (totalCount_ + kPerRow - 1) / kPerRow; }
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return kCellWidth; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return kCellHeight; }
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx*) override { return false; }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;

protected:
    void didMake() override;

private:
    std::weak_ptr<NQSearchEposideViewDelegate> delegate_;
    int indexRow_ = 0;
    std::shared_ptr<NQSearchAlbumData> searchAlbumData_;
    std::shared_ptr<NQMatrixViewEx> playMatrixView_;
    int totalCount_ = 0;
};
