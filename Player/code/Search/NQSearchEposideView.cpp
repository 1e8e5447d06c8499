/*
 * Lays an album's episodes out as a small grid of number buttons and turns a tap into playback or
 * a web page. The album record is the shared state: it supplies the labels and addresses, and it
 * keeps the tapped index. The grid asks for sections, cells and buttons through the data source
 * methods, each cell's button carries its episode index as its tag, and playMovie reads that tag
 * back, stores it and reloads the grid. Construction only builds the grid; it is connected and
 * filled in didMake.
 */
#include "Player/code/Search/NQSearchEposideView.h"

#include "Player/code/Detail/Cells/NQPlayCell.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <algorithm>

namespace {

// The count, the label and the playback all choose their list with this test, so one index means
// the same episode in all three. Changing the choice in one place alone would make a button play
// something other than what it shows.
bool fromOtherSite(const NQSearchAlbumData& album) {
    return ns::intValue(album.src().value_or("")) == 2;
}

} // namespace

NQSearchEposideView::NQSearchEposideView(const ui::Rect& frame, int indexRow, std::shared_ptr<NQSearchAlbumData> album)
    : ui::View(frame), indexRow_(indexRow), searchAlbumData_(std::move(album)) {
    // Fixed here for the life of the view: 26 episodes give 10, and a missing album gives 0 and so
    // no sections. Episodes added to the record later do not enlarge the grid.
    totalCount_ = searchAlbumData_ ? std::min(episodeCount(*searchAlbumData_), kMaxEpisodes) : 0;
    playMatrixView_ = ns::make<NQMatrixViewEx>(ui::Rect{-15, 0, frame.size.width, frame.size.height});
    playMatrixView_->setBackgroundColor(ui::Color::clearColor());
    playMatrixView_->setScrollEnabled(false);
    playMatrixView_->setShowsVerticalScrollIndicator(false);
    playMatrixView_->setShowsHorizontalScrollIndicator(false);
    addSubview(playMatrixView_);
}

// Weak references to this view need a shared owner, which does not exist while the constructor
// runs, so the grid is connected here. The reload comes last because it needs the data source for
// its counts and cells.
void NQSearchEposideView::didMake() {
    playMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    playMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    playMatrixView_->reloadData();
}

// Counts places, not usable entries: a null entry still takes a cell, shows an empty label and
// plays nothing.
int NQSearchEposideView::episodeCount(const NQSearchAlbumData& album) {
    return fromOtherSite(album) ? static_cast<int>(modelfields::countOf(album.videoPlayUrls()))
                                : static_cast<int>(modelfields::countOf(album.vidEpisode()));
}

// Checks the index against the record as it is now, not against totalCount_, so a list that has
// become shorter gives an empty label instead of a read past its end.
std::string NQSearchEposideView::episodeLabel(const NQSearchAlbumData& album, int index) {
    if (index < 0 || index >= episodeCount(album)) {
        return "";
    }
    const auto k = static_cast<std::size_t>(index);
    if (fromOtherSite(album)) {
        const auto& entry = (*album.videoPlayUrls())[k];
        return entry ? entry->order().value_or("") : "";
    }
    const auto& entry = (*album.vidEpisode())[k];
    return entry ? entry->aorder().value_or("") : "";
}

int NQSearchEposideView::matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int section) {
    // Rounds up to whole rows: 7 episodes make (7 + 4) / 5 = 2 rows, the last with 7 % 5 = 2
    // cells. With 10 the remainder is 0, and both rows keep the full 5.
    const int rows = (totalCount_ + kPerRow - 1) / kPerRow;
    if (section == rows - 1 && totalCount_ % kPerRow != 0) {
        return totalCount_ % kPerRow;
    }
    return kPerRow;
}

std::shared_ptr<ui::TableViewCell>
NQSearchEposideView::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* sectionTable,
                                                                      ns::IndexPath path) {
    sectionTable->setScrollEnabled(false);
    auto cell = std::dynamic_pointer_cast<NQPlayCell>(sectionTable->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<NQPlayCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        // The target is added only when a cell is created. Adding it on each reuse would make one
        // tap call playMovie several times.
        cell->detailButton()->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* control, const ui::Event*) {
                if (auto* button = dynamic_cast<NQUIButton*>(control)) {
                    playMovie(*button);
                }
            },
            ui::ControlEventTouchUpInside);
    }
    const auto& button = cell->detailButton();
    const double width = playMatrixView_->frame().size.width;
    // Centres the 30-point button in a fifth of the grid's width: a grid 225 wide gives (45 - 30)
    // / 2 = 7.5 on each side, matching kCellWidth. Vertically, 2.5 + 30 + 2.5 fills kCellHeight.
    button->setFrame({(width / kPerRow - 30) / 2, 2.5, 30, 30});
    // Flattens row and column into the episode's index: section 1, row 2 is 1 * 5 + 2 = 7. The tag
    // must hold this value, as playMovie has nothing else to tell the episode by.
    const int index = path.section * kPerRow + path.row;
    button->setTag(index);
    button->setTitleForState(searchAlbumData_ ? episodeLabel(*searchAlbumData_, index) : "", ui::ControlStateNormal);
    // Title colour and background are set afresh for each cell, since a reused one may still have
    // the look of the marked episode.
    button->setTitleColorForState(palette::darkText(), ui::ControlStateNormal);
    button->setTitleColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
    button->setBackgroundColor(ui::Color::clearColor());
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->layer()->setBorderColor(button->isHighlighted() ? palette::brandBlue() : palette::lineGrey());
    // Without an album the value is -1, which marks no cell.
    const int selected = searchAlbumData_ ? ns::intValue(searchAlbumData_->selectedIndex().value_or("")) : -1;
    if (selected >= 0 && selected == index) {
        button->setBackgroundColor(palette::brandBlue());
        button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    }
    return cell;
}

// Plays the episode but, unlike playMovie, leaves the stored choice and the marks as they are.
void NQSearchEposideView::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath path) {
    playWithIndex(path.section * kPerRow + path.row);
}

void NQSearchEposideView::playMovie(NQUIButton& button) {
    const int index = button.tag();
    if (searchAlbumData_) {
        // Must come before the reload below, which reads this value to decide which button to
        // mark.
        searchAlbumData_->setSelectedIndex(std::to_string(index));
    }
    playWithIndex(index);
    playMatrixView_->reloadData();
}

// Bounds are checked against the full list, not the ten shown, so index 12 of 20 episodes is
// accepted. A negative index is refused before the cast, which would turn it into a huge unsigned
// number.
void NQSearchEposideView::playWithIndex(int index) {
    if (!searchAlbumData_ || index < 0) {
        return;
    }
    const auto& album = *searchAlbumData_;
    const auto k = static_cast<std::size_t>(index);
    if (fromOtherSite(album)) {
        const auto delegate = delegate_.lock();
        if (k < modelfields::countOf(album.videoPlayUrls()) && delegate && (*album.videoPlayUrls())[k]) {
            delegate->pushToWebViewWithUrlTitle((*album.videoPlayUrls())[k]->url().value_or(""),
                                                album.name().value_or(""));
        }
        // An album of another site ends here even if nothing could be opened; it must not fall
        // through to the player, which needs the ids of the other list.
        return;
    }
    if (k < modelfields::countOf(album.vidEpisode()) && (*album.vidEpisode())[k]) {
        ViewControllerNavManager::enterMoviePlayWithPidWithVid(album.aid().value_or(""),
                                                               (*album.vidEpisode())[k]->vid().value_or(""));
    }
}
