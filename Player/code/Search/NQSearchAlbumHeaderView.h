#pragma once

// The albums a search found, at the top of the mixed results: cards two to a row, each with poster, name, two
// lines of facts, the site strip and, by category, an episode grid (2 and 5) or a programme list (11). Folded it
// shows one row; with more than two albums a "展开更多" bar unfolds it to at most four rows and folds it again.
// Every tap goes to the delegate (the page); the header tells the page its height.
//
// Made with ns::make; its grid, cards, bar, grids and lists reach it through weak references. Main thread only;
// the delegate is held weakly.

#include "Player/code/Search/NQSearchAlbumTableCell.h"
#include "Player/code/Search/NQSearchEposideView.h"
#include "Player/code/Search/NQSearchSourceView.h"
#include "Player/code/Search/SearchPageRecords.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
} // namespace ui
class NQMatrixViewEx;

class NQSearchAlbumHeaderViewDelegate {
public:
    virtual ~NQSearchAlbumHeaderViewDelegate() = default;
    virtual void showMoreAlbum(bool unfold) = 0;
    virtual void showSearchVideoSource(int albumIndex) = 0;
    // section × 2 + row is the album's index.
    virtual void posterImageViewClicked(const ns::IndexPath& indexPath) = 0;
    virtual void viewMoreButtonClicked(int albumIndex) = 0;
    virtual void getSourceDataSourceIndex(int albumIndex, int sourceIndex) = 0;
    virtual void pushToWebViewWithUrlTitle(const std::string& /*url*/, const std::string& /*title*/) {}
};

class NQSearchAlbumHeaderView : public ui::View,
                                public ns::Object,
                                public NQMatrixViewExDataSource,
                                public NQMatrixViewExDelegate,
                                public NQSearchAlbumTableCellDelegate,
                                public NQSearchEposideViewDelegate,
                                public NQSearchSourceViewDelegate {
public:
    using Albums = std::vector<std::shared_ptr<NQSearchAlbumData>>;
    static constexpr double kScreenWidth = 1024;
    static constexpr double kCardHeight = 245;
    static constexpr int kFoldedRows = 1;
    static constexpr int kUnfoldedRows = 4;
    static constexpr const char* kUnfoldTitle = "展开更多";
    static constexpr const char* kFoldTitle = "收起";
    static constexpr const char* kRowIdentifier = "NQSearchAlbumHeaderViewCell";
    static constexpr const char* kRightIdentifier = "NQSearchAlbumTableCell_Right";

    NQSearchAlbumHeaderView(const ui::Rect& frame, Albums albums);
    std::string className() const override { return "NQSearchAlbumHeaderView"; }

    static int heightWithDataSourceIsUnfold(const Albums& albums, bool unfold);
    int height() const { return heightWithDataSourceIsUnfold(dataSource_, isUnfold_); }

    std::shared_ptr<NQSearchAlbumHeaderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSearchAlbumHeaderViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<NQSearchInitDataModel>& searchInitDataModel() const { return searchInitDataModel_; }
    void setSearchInitDataModel(std::shared_ptr<NQSearchInitDataModel> model) {
        searchInitDataModel_ = std::move(model);
    }
    const Albums& dataSource() const { return dataSource_; }
    const std::shared_ptr<NQMatrixViewEx>& albumMatrixView() const { return albumMatrixView_; }
    const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }
    bool isUnfold() const { return isUnfold_; }

    void reloadData();
    void moreButtonClicked();
    static bool isEmptyOrNull(const std::optional<std::string>& text);
    // The first site of the init data with that id (nothing calls it).
    std::shared_ptr<NQSearchInitDataSrc> getVideoSource(const std::string& site) const;
    // The names of a fact line: the first three parts of `text` split at `separator`, each after one space.
    static std::string joinedNames(const std::string& text, char separator);
    // The card kind of an album: 0 episodes, 1 programmes, 2 neither.
    static int cardType(const NQSearchAlbumData& album);

    // --- The grid of cards ---
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return kScreenWidth / 2; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return kCardHeight; }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override {}
    std::optional<bool> matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx*) override { return false; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx*, ns::IndexPath) override {
        return std::string(kRowIdentifier);
    }

    // --- Relays to the page ---
    void posterImageViewClicked(const ns::IndexPath& indexPath) override;
    void viewMoreButtonClicked(int albumIndex);
    void pushToWebViewWithUrlTitle(const std::string& url, const std::string& title) override;
    void showMoreSource(int albumIndex) override;
    void getSourceDataSourceIndex(int albumIndex, int sourceIndex) override;

protected:
    void didMake() override;

private:
    void fillCard(NQSearchAlbumTableCell& card, int column, int index);
    void styleMoreButton();

    std::weak_ptr<NQSearchAlbumHeaderViewDelegate> delegate_;
    std::shared_ptr<NQSearchInitDataModel> searchInitDataModel_;
    std::shared_ptr<NQMatrixViewEx> albumMatrixView_;
    Albums dataSource_;
    std::shared_ptr<ui::Button> moreButton_;
    bool isUnfold_ = false;
};
