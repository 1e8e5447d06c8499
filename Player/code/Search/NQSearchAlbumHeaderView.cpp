/*
 * Shows found albums as cards in a grid where each section is one row of up to two cards, so an
 * album's index is section * 2 + row. The albums are fixed at construction; the fold flag then
 * decides how many rows the grid reports and how high the header says it is. The constructor
 * builds the views, and didMake connects the callbacks and loads the grid for the first time. For
 * each card the grid asks for, a cell is reused or created and then filled from its album, with an
 * extra grid or list chosen by category. Folding takes two steps: the tap flips the flag and tells
 * the delegate, while the grid and the bar take their new places when reloadData runs.
 */
#include "Player/code/Search/NQSearchAlbumHeaderView.h"

#include "Player/code/Search/NQSearchVarietyCellView.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <algorithm>

namespace {

// The column is added to these bases, giving 300 or 301 for episode grids and 400 or 401 for
// programme lists. The tag therefore tells the column and the kind, not the album: cards in
// different rows share tags.
constexpr int kEpisodeViewTagBase = 300;
constexpr int kProgrammeViewTagBase = 400;

// Callers also turn off masksToBounds on the layer, because clipping to the bounds would cut the
// shadow away.
void addCardShadow(ui::View& view) {
    view.layer()->setShadowColor(ui::Color::blackColor());
    view.layer()->setShadowOffset({0, 1});
    view.layer()->setShadowOpacity(0.15);
    view.layer()->setShadowRadius(1);
}

// Keeps empty parts, so "a,,b" gives "a", "" and "b", and empty text gives one empty part. The
// result has at least one element.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

} // namespace

// The bar is created here or not at all: later code tests moreButton_ for null, and the album
// count cannot change afterwards.
NQSearchAlbumHeaderView::NQSearchAlbumHeaderView(const ui::Rect& frame, Albums albums)
    : ui::View(frame), dataSource_(std::move(albums)) {
    albumMatrixView_ = ns::make<NQMatrixViewEx>(ui::Rect{0, 0, frame.size.width, frame.size.height});
    albumMatrixView_->setBackgroundColor(ui::Color::clearColor());
    albumMatrixView_->setScrollEnabled(false);
    albumMatrixView_->setAlwaysBounceVertical(false);
    albumMatrixView_->setAlwaysBounceHorizontal(false);
    albumMatrixView_->setShowsVerticalScrollIndicator(false);
    albumMatrixView_->setShowsHorizontalScrollIndicator(false);
    addSubview(albumMatrixView_);
    // Reads dataSource_ because the albums parameter was already moved from in the initializer
    // list.
    if (dataSource_.size() > 2) {
        moreButton_ = std::make_shared<ui::Button>(ui::Rect{15, frame.maxY() - 44 - 10, kScreenWidth - 30, 44});
        moreButton_->setBackgroundColor(ui::Color::whiteColor());
        moreButton_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
        moreButton_->setTitleEdgeInsets({0, -40, 0, 0});
        moreButton_->layer()->setMasksToBounds(false);
        addCardShadow(*moreButton_);
        styleMoreButton();
        addSubview(moreButton_);
    }
    setBackgroundColor(palette::paleBackground());
}

// The data source and delegate must be set before reloadData at the end, since that load asks them
// for the sections, cells and sizes.
void NQSearchAlbumHeaderView::didMake() {
    albumMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    albumMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    if (moreButton_) {
        moreButton_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { moreButtonClicked(); },
            ui::ControlEventTouchUpInside);
    }
    albumMatrixView_->reloadData();
}

// Being static, it can give the height before a header exists. With five albums there are three
// rows: 3 * 245 + 64 = 799 unfolded and 245 + 64 = 309 folded. Two albums give 255, and an empty
// list still gives 10.
int NQSearchAlbumHeaderView::heightWithDataSourceIsUnfold(const Albums& albums, bool unfold) {
    // As many rows as the grid shows: one folded, at most four unfolded.
    const int n = static_cast<int>(albums.size());
    const int rows = std::min((n + 1) / 2, unfold ? kUnfoldedRows : kFoldedRows);
    // The 64 points below the rows hold a gap of 10, the bar of 44 and another gap of 10. Without
    // a bar a margin of 10 remains. reloadData subtracts the same numbers, so they must change
    // together.
    return rows * static_cast<int>(kCardHeight) + (n > 2 ? 64 : 10);
}

// Fits the grid and the bar to the current fold state. It leaves the header's own frame alone, so
// whoever holds the header has to resize it to height().
void NQSearchAlbumHeaderView::reloadData() {
    const int h = height();
    ui::Rect grid = albumMatrixView_->frame();
    grid.size.height = h - (dataSource_.size() > 2 ? 64 : 10);
    albumMatrixView_->setFrame(grid);
    albumMatrixView_->reloadData();
    if (moreButton_) {
        ui::Rect bar = moreButton_->frame();
        // 54 is the bar's height of 44 plus the gap of 10 below it. For a folded header of 309 the
        // bar starts at 255, 10 below the end of the 245-point grid.
        bar.origin.y = h - 54;
        moreButton_->setFrame(bar);
    }
}

void NQSearchAlbumHeaderView::moreButtonClicked() {
    // Flipped before the delegate is told, so a delegate that calls height() or reloadData() from
    // showMoreAlbum gets the new state.
    isUnfold_ = !isUnfold_;
    if (auto owner = delegate_.lock()) {
        owner->showMoreAlbum(isUnfold_);
    }
    styleMoreButton();
}

void NQSearchAlbumHeaderView::styleMoreButton() {
    if (!moreButton_) {
        return;
    }
    // Both pairs of insets add up to 190, so the room for the icon keeps its width and moves 32
    // points left beside the shorter fold title.
    moreButton_->setImageEdgeInsets(isUnfold_ ? ui::EdgeInsets{0, 130, 0, 60} : ui::EdgeInsets{0, 162, 0, 28});
    moreButton_->setImageForState(ui::Image::imageNamed(isUnfold_ ? "search_more_fold" : "search_more_unfold"),
                                  ui::ControlStateNormal);
    moreButton_->setTitleForState(isUnfold_ ? kFoldTitle : kUnfoldTitle, ui::ControlStateNormal);
    moreButton_->setTitleEdgeInsets({0, -40, 0, 0});
}

// An empty string counts as blank too, because all_of is true for an empty range. That also covers
// the single space joinedNames returns for empty text.
bool NQSearchAlbumHeaderView::isEmptyOrNull(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

std::shared_ptr<NQSearchInitDataSrc> NQSearchAlbumHeaderView::getVideoSource(const std::string& site) const {
    if (!searchInitDataModel_ || !searchInitDataModel_->srclist()) {
        return nullptr;
    }
    for (const auto& entry : *searchInitDataModel_->srclist()) {
        if (entry && entry->id() == site) {
            return entry;
        }
    }
    return nullptr;
}

// "a,b,c,d" gives " a b c". Empty parts use up places among the three, so "a,,b,c" gives " a  b".
std::string NQSearchAlbumHeaderView::joinedNames(const std::string& text, char separator) {
    const auto parts = split(text, separator);
    std::string joined;
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i) {
        joined += " " + parts[i];
    }
    return joined;
}

int NQSearchAlbumHeaderView::cardType(const NQSearchAlbumData& album) {
    switch (ns::intValue(album.category().value_or(""))) {
    case 2:
    case 5:
        return 0;
    case 11:
        return 1;
    default:
        return 2;
    }
}

// Rounds up so that an odd last album gets its own row: five albums make three rows, of which the
// folded grid reports one.
int NQSearchAlbumHeaderView::numberOfSectionsInMatrixView(NQMatrixViewEx*) {
    const int rows = (static_cast<int>(dataSource_.size()) + 1) / 2;
    return std::min(rows, isUnfold_ ? kUnfoldedRows : kFoldedRows);
}

int NQSearchAlbumHeaderView::matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int section) {
    // A row has two cells when its second album, at index 2 * section + 1, exists. With five
    // albums, section 1 compares 5 < 4 and gets two cells, while section 2 compares 5 < 6 and gets
    // one.
    return static_cast<int>(dataSource_.size()) < 2 * section + 2 ? 1 : 2;
}

std::shared_ptr<ui::TableViewCell>
NQSearchAlbumHeaderView::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* sectionTable,
                                                                          ns::IndexPath path) {
    // Each column needs its own reuse identifier because the cell's constructor places the card by
    // it; a shared one would put left-hand cards in the right column.
    const std::string identifier = path.row % 2 == 1 ? kRightIdentifier : NQSearchAlbumTableCell::kLeftIdentifier;
    auto card =
        std::dynamic_pointer_cast<NQSearchAlbumTableCell>(sectionTable->dequeueReusableCellWithIdentifier(identifier));
    if (!card) {
        card = ns::make<NQSearchAlbumTableCell>(ui::TableViewCellStyle::Default, identifier, 0);
        card->setBackgroundView(nullptr);
        card->setDelegate(ns::weakSelf<NQSearchAlbumTableCellDelegate>(this));
        card->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // Added once, when the cell is created, so reuse does not stack up handlers. The handler
        // reads the album index from the button's tag at the moment of the tap, which is why the
        // tag is renewed below for every use.
        card->enterButton()->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { viewMoreButtonClicked(sender ? sender->tag() : -1); },
            ui::ControlEventTouchUpInside);
        card->setBackgroundColor(ui::Color::clearColor());
        card->contentView()->setBackgroundColor(ui::Color::clearColor());
    }
    card->setIndexPath(path);
    const int index = path.section * 2 + path.row;
    card->enterButton()->setTag(index);
    fillCard(*card, path.row, index);
    return card;
}

void NQSearchAlbumHeaderView::fillCard(NQSearchAlbumTableCell& card, int column, int index) {
    // A reused card drops the grid or list of the album it showed before.
    for (auto* old : {&card.eposideView(), &card.variteycellView()}) {
        if (*old) {
            (*old)->removeFromSuperview();
        }
    }
    card.setEposideView(nullptr);
    card.setVariteycellView(nullptr);
    if (index < 0 || static_cast<std::size_t>(index) >= dataSource_.size() || !dataSource_[index]) {
        return;
    }
    const auto& albumPtr = dataSource_[static_cast<std::size_t>(index)];
    const auto& album = *albumPtr;
    const int type = cardType(album);
    card.setCellType(type);
    // The poster ends at 180 in a left card and at 172 in a right one. The episode grid becomes
    // 512 - 180 - 32 = 300 or 512 - 172 - 32 = 308 wide, and so ends at x = 500 in both.
    const double posterRight = card.posterImageView()->frame().maxX();
    if (type == 0) {
        auto grid = ns::make<NQSearchEposideView>(
            ui::Rect{posterRight + 20, 121, kScreenWidth * 0.5 - posterRight - 20 - 7 - 5, 70}, column, albumPtr);
        grid->setBackgroundColor(ui::Color::clearColor());
        grid->setDelegate(ns::weakSelf<NQSearchEposideViewDelegate>(this));
        grid->setTag(column + kEpisodeViewTagBase);
        grid->layer()->setMasksToBounds(false);
        addCardShadow(*grid);
        card.addSubview(grid);
        card.setEposideView(grid);
    } else if (type == 1) {
        auto list = ns::make<NQSearchVarietyCellView>(ui::Rect{posterRight + 20, 121, 250, 72});
        list->setBackgroundColor(ui::Color::clearColor());
        list->setScrollEnabled(false);
        list->setCellDelegate(ns::weakSelf<NQSearchEposideViewDelegate>(this));
        list->setTag(column + kProgrammeViewTagBase);
        list->relayoutView(albumPtr);
        card.addSubview(list);
        card.setVariteycellView(list);
    }
    card.posterImageView()->setImageWithURL(album.images() ? album.images()->getHeightImg() : "",
                                            ui::Image::imageNamed("default_load1.png"));
    card.episodeNameLabel()->setText(album.name().value_or("") + (album.videoType() == "0002" ? "(预告片)" : ""));

    std::string one;
    std::string two;
    bool hideOne = false;
    bool hideTwo = false;
    if (type == 0) {
        const std::string year = album.getReleaseDate();
        // Category 5 takes its names from cast, while category 2, the other one of this type,
        // takes them from starring.
        const std::string names =
            joinedNames(ns::intValue(album.category().value_or("")) == 5 ? album.cast().value_or("")
                                                                         : album.starring().value_or(""),
                        ' ');
        one = "年份： " + year;
        two = "主演：" + names;
        // The test looks at the bare value, since the finished line with its caption is never
        // blank.
        hideOne = isEmptyOrNull(year);
        hideTwo = isEmptyOrNull(names);
    } else if (type == 1) {
        const std::string kinds = joinedNames(album.subCategoryName().value_or(""), ',');
        one = "类型：" + kinds;
        two = "主持人：" + album.compere().value_or("");
        hideOne = isEmptyOrNull(kinds);
        hideTwo = isEmptyOrNull(album.compere());
    } else {
        const std::string names = joinedNames(album.starring().value_or(""), ' ');
        one = "主演：" + names;
        two = "导演：" + album.directory().value_or("");
        hideOne = isEmptyOrNull(names);
        hideTwo = isEmptyOrNull(album.directory());
    }
    card.oneLabel()->setText(one);
    // Set in both directions on each fill, as a reused card may have hidden the line for its
    // previous album. A hidden line keeps its place; the other labels do not move up.
    card.oneLabel()->setHidden(hideOne);
    card.twoLabel()->setText(two);
    card.twoLabel()->setHidden(hideTwo);

    card.sourceLabel()->setText("来源：");
    card.sourceView()->setDelegate(ns::weakSelf<NQSearchSourceViewDelegate>(this));
    // The strip carries the album's index in its tag, renewed with every fill just as for the
    // button.
    card.sourceView()->setTag(index);
    card.sourceView()->reloadDataSourceList(albumPtr, searchInitDataModel_ ? searchInitDataModel_->srclist()
                                                                           : NQSearchSourceView::Sites());
    card.stampImageView()->setHidden(album.pay() != "1");
}

void NQSearchAlbumHeaderView::posterImageViewClicked(const ns::IndexPath& indexPath) {
    // Locking keeps the delegate alive during the call; once it is gone, the tap does nothing. The
    // other relays below work the same way.
    if (auto owner = delegate_.lock()) {
        owner->posterImageViewClicked(indexPath);
    }
}

// The index is -1 when the button event came without a sender, so the delegate has to expect that
// value.
void NQSearchAlbumHeaderView::viewMoreButtonClicked(int albumIndex) {
    if (auto owner = delegate_.lock()) {
        owner->viewMoreButtonClicked(albumIndex);
    }
}

void NQSearchAlbumHeaderView::pushToWebViewWithUrlTitle(const std::string& url, const std::string& title) {
    if (auto owner = delegate_.lock()) {
        owner->pushToWebViewWithUrlTitle(url, title);
    }
}

void NQSearchAlbumHeaderView::showMoreSource(int albumIndex) {
    if (auto owner = delegate_.lock()) {
        owner->showSearchVideoSource(albumIndex);
    }
}

void NQSearchAlbumHeaderView::getSourceDataSourceIndex(int albumIndex, int sourceIndex) {
    if (auto owner = delegate_.lock()) {
        owner->getSourceDataSourceIndex(albumIndex, sourceIndex);
    }
}
