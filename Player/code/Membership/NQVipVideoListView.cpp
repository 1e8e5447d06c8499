/*
 * Shows blocks of member films as strips of one matrix view and turns touches into jumps. A new
 * model is stored and the matrix reloaded; the matrix then asks this object for counts, sizes,
 * headers and tiles, which look their block up through blockAt. Touches come back as positions,
 * the section in a header's tag or a poster's index, and are looked up in the model again. The
 * page sizes the list with blocksHeight, which uses the same constants and scale as the answers to
 * the matrix.
 */
#include "Player/code/Membership/NQVipVideoListView.h"

#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQSimpleView.h"
#include "ui/Palette.h"

#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr const char* kCellIdentifier = "vipChannelMatrixCell";

// Turns a missing text into an empty one, so that labels and jump arguments need no check of their
// own.
std::string textOf(const OptionalText& text) {
    return text.value_or(std::string());
}

// An id of "0" counts as no id. The blank test must stay first, as it keeps *text from being read
// without a value.
bool blankOrZero(const OptionalText& text) {
    return modelfields::blank(text) || *text == "0";
}

} // namespace

NQVipVideoListView::NQVipVideoListView(const ui::Rect& frame) : ui::View(frame) {
    tableView_ = ns::make<NQMatrixViewEx>(ui::Rect(0, 0, frame.width(), frame.height()));
    tableView_->setBackgroundColor(ui::Color::clearColor());
    tableView_->setClipsToBounds(true);
    // The page gives the list the height of its blocks.
    tableView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    tableView_->setAlwaysBounceVertical(false);
    tableView_->setBounces(false);
    tableView_->setShowsVerticalScrollIndicator(true);
    addSubview(tableView_);
}

NQVipVideoListView::~NQVipVideoListView() = default;

void NQVipVideoListView::didMake() {
    // Weak references to this object exist only once a shared pointer owns it, so the matrix is
    // connected here and not in the constructor.
    tableView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    tableView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
}

// A null model empties the list. Set the scale before this call: setScale only stores the number,
// and the reload is what applies it to the rows and headers.
void NQVipVideoListView::resetViewWithVipVideoListModel(std::shared_ptr<NQVipVideoListModel> model) {
    model_ = std::move(model);
    tableView_->reloadData();
}

// Two blocks at scale 0.85 give 2 * (22 + 198) * 0.85 = 374. A block without films counts in full
// too.
double NQVipVideoListView::blocksHeight() const {
    return (model_ ? model_->blockCount() : 0) * (kHeaderHeight + kRowHeight) * scale_;
}

// Checks the range because a tag or index on a header or poster may date from an earlier, longer
// model; callers must handle null.
std::shared_ptr<NQVipVideoListBlock> NQVipVideoListView::blockAt(int section) const {
    if (!model_ || section < 0 || section >= model_->blockCount()) {
        return nullptr;
    }
    return (*model_->block())[static_cast<std::size_t>(section)];
}

int NQVipVideoListView::numberOfSectionsInMatrixView(NQMatrixViewEx* /*matrixView*/) {
    return model_ ? model_->blockCount() : 0;
}

int NQVipVideoListView::matrixViewNumberOfCellsInSection(NQMatrixViewEx* /*matrixView*/, int section) {
    auto block = blockAt(section);
    if (!block || !block->blockContent()) {
        return 0;
    }
    // Films past the fourth are left out: six entries give 4 tiles, three give 3.
    return std::min(static_cast<int>(block->blockContent()->size()), kTilesPerBlock);
}

double NQVipVideoListView::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    // A fixed quarter of the width, however many films the block has: at 800 points each tile gets
    // 200, and a block of three leaves the last quarter free.
    return matrixView->frame().width() / kTilesPerBlock;
}

double NQVipVideoListView::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* /*matrixView*/,
                                                                   ns::IndexPath indexPath) {
    return blockAt(indexPath.section) ? kRowHeight * scale_ : 0;
}

double NQVipVideoListView::matrixViewHeightForHeaderInSection(NQMatrixViewEx* /*matrixView*/, int /*section*/) {
    return kHeaderHeight * scale_;
}

std::shared_ptr<ui::View> NQVipVideoListView::matrixViewViewForHeaderInSection(NQMatrixViewEx* /*matrixView*/,
                                                                               int section) {
    const double s = scale_;
    auto header = std::make_shared<ui::Button>(ui::Rect(0, 0, frame().width(), kHeaderHeight * s));
    // The tag carries the section to enterChannel, which finds the block again by it.
    header->setTag(section);
    header->addTarget(
        ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { enterChannel(sender); },
        ui::ControlEventTouchUpInside);
    auto block = blockAt(section);
    auto name = std::make_shared<ui::Label>(ui::Rect(4 * s, 0, 200, 16 * s));
    name->setBackgroundColor(ui::Color::clearColor());
    name->setFont(ui::Font::boldSystemFont(15 * s));
    name->setTextColor(palette::brandBlue());
    name->setText(block ? textOf(block->name()) : std::string());
    header->addSubview(name);
    // Ends 3 points before the right edge at every scale, since 53 and 50 are not scaled: in a
    // header 680 wide it runs from 627 to 677.
    auto more = std::make_shared<ui::Label>(ui::Rect(header->frame().width() - 53, 0, 50, 16 * s));
    more->setBackgroundColor(ui::Color::clearColor());
    more->setFont(ui::Font::boldSystemFont(15 * s));
    more->setTextAlignment(ui::TextAlignment::Right);
    more->setTextColor(palette::greyText());
    more->setText("更多");
    // Governs the word alone. A title row without filters still takes taps, as enterChannel asks
    // for a channel id and not for filters.
    const bool filtered =
        block && block->linkProperty() && block->linkProperty()->filter() && !block->linkProperty()->filter()->empty();
    more->setHidden(!filtered);
    header->addSubview(more);
    return header;
}

std::shared_ptr<ui::TableViewCell> NQVipVideoListView::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixViewEx* matrixView, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    auto cell = sectionTableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clearColor());
        // The strip is turned a quarter turn; the tile stands upright again.
        cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    }
    // A reused cell still holds the tile of an earlier film. It is cleared before the range check
    // below, so a cell without an entry comes back empty; the loop walks a local copy of the
    // subviews while they are being removed.
    const auto subviews = cell->contentView()->subviews();
    for (const auto& view : subviews) {
        view->removeFromSuperview();
    }
    auto block = blockAt(indexPath.section);
    if (!block || !block->blockContent() || indexPath.row < 0 ||
        indexPath.row >= static_cast<int>(block->blockContent()->size())) {
        return cell;
    }
    const NQVipVideoListContent& entry = *(*block->blockContent())[static_cast<std::size_t>(indexPath.row)];
    const double s = scale_;
    // Centres the tile in its quarter, cut to a whole point: 800 wide at scale 1 gives (200 - 184)
    // / 2 = 8; 680 wide at 0.85 gives (170 - 156.4) / 2 = 6.8, so 6.
    const double x = std::trunc((matrixView->frame().width() / kTilesPerBlock - kTileSide * s) / 2);
    auto tile = std::make_shared<NQSimpleView>(ui::Point{x, 10 * s}, textOf(entry.nameCn()), true, s);
    if (const auto& shadow = tile->backgroundView()) {
        // The shadow picture has the unscaled tile's size; scaled down it would cover the next tile.
        shadow->setFrame(ui::Rect(-2, -2, tile->frame().width() + 4, tile->frame().height() + 4));
    }
    tile->imageView()->setIsNeedClickedShadowEffect(true);
    tile->imageView()->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
    // The row travels in the index path and the block's section in the index, as
    // NQImageViewTouchEnd reads them: the third poster of the second block gets path {0, 2} and
    // index 1.
    tile->imageView()->setIndexPath(ns::IndexPath{0, indexPath.row});
    tile->imageView()->setIndex(indexPath.section);
    static const std::set<std::int64_t> kTwoLineChannels = {3, 4, 20, 22, 23, 1004};
    // Films of these channels get a title of two lines, with the subtitle emptied; the others keep
    // one line and their subtitle.
    if (kTwoLineChannels.count(NQJSONModel::integerOfText(entry.cid())) != 0) {
        auto title = tile->mainTitleLabel();
        title->setNumberOfLines(2);
        title->setFont(ui::Font::systemFont(15));
        title->setFrame(ui::Rect(title->frame().minX(), title->frame().minY(), title->frame().width(), 35));
        tile->subTitleLabel()->setText("");
    } else {
        tile->mainTitleLabel()->setNumberOfLines(1);
        tile->subTitleLabel()->setText(textOf(entry.subTitle()));
    }
    tile->imageView()->setImageWithURL(entry.getIcon(), ui::Image::imageNamed("default_load.png"));
    tile->setStampType(10);
    cell->contentView()->addSubview(tile);
    return cell;
}

// Left empty because posters report their touches through NQImageViewTouchEnd.
void NQVipVideoListView::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* /*matrixView*/, ns::IndexPath) {}

std::optional<bool> NQVipVideoListView::matrixViewAllowSectionScrolled(NQMatrixViewEx* /*matrixView*/) {
    // A strip has no need to scroll sideways: its four tiles at most fill the width exactly.
    return false;
}

// Does nothing for a block without a channel id. The jump itself is the delegate's work.
void NQVipVideoListView::enterChannel(ui::View* sender) {
    auto block = sender ? blockAt(sender->tag()) : nullptr;
    if (!block || !block->linkProperty() || modelfields::blank(block->linkProperty()->cid())) {
        return;
    }
    if (auto d = delegate()) {
        d->pushToSubchannelViewControllerWithCidTitle(*block->linkProperty()->cid(), textOf(block->name()));
    }
}

void NQVipVideoListView::NQImageViewTouchEnd(NQImageView* view) {
    if (!view) {
        return;
    }
    const int section = view->index();
    // Path section is 0 for the tiles made here, so the position is simply the row; each further
    // section would add 4.
    const int position = view->indexPath().row + kTilesPerBlock * view->indexPath().section;
    auto block = blockAt(section);
    if (!block || !block->blockContent() || position < 0 ||
        position >= static_cast<int>(block->blockContent()->size())) {
        return;
    }
    const auto entry = (*block->blockContent())[static_cast<std::size_t>(position)];
    // The jump can lead the delegate to close the page that owns this list. This reference keeps
    // the list alive until the method ends, while entry and block keep the records the statistics
    // call still needs.
    const auto keep = weak_from_this().lock();
    dealSelect(*entry);
    // Counted even when dealSelect opened nothing, as for a stream without an address. The
    // reported position starts at 2 for the first tile, so the fourth reports 5.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(
        10, position + 2, textOf(block->name()), static_cast<int>(NQJSONModel::integerOfText(entry->cid())), "", true);
}

// Maps the record's code to the one the jump dispatcher takes: 3 becomes 6, the live stream, and 4
// becomes 3. Unlisted values fall back to 1.
int NQVipVideoListView::convertNewAtToOldAt(int at) {
    switch (at) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 6;
    case 4:
        return 3;
    case 5:
        return 5;
    default:
        return 1;
    }
}

void NQVipVideoListView::dealSelect(const NQVipVideoListContent& entry) {
    const int code = convertNewAtToOldAt(static_cast<int>(NQJSONModel::integerOfText(entry.at())));
    if (code == 6) {
        if (!modelfields::blank(entry.streamUrl())) {
            ViewControllerNavManager::
                enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlStreamCodeTmAlbumScoreAndPlayFrom(
                    6, false, "", "", textOf(entry.nameCn()), *entry.streamUrl(), textOf(entry.streamCode()),
                    textOf(entry.tm()), "", 7);
        }
        return;
    }
    std::string albumId = textOf(entry.pid());
    std::string type = textOf(entry.type());
    std::string vid = textOf(entry.vid());
    // Fills in whichever id is missing for type 3. With pid "0" and vid "55" the album id becomes
    // "55" and the type stays; with pid "12" and no vid the type becomes "1" and vid "12", which
    // lets code 2 play it below.
    if (NQJSONModel::integerOfText(entry.type()) == 3) {
        if (blankOrZero(entry.pid())) {
            if (!blankOrZero(entry.vid())) {
                albumId = vid;
            }
        } else {
            type = "1";
            if (modelfields::blank(entry.vid())) {
                vid = albumId;
            }
        }
    }
    // Must follow the block above, which may have supplied vid. Code 2 without a vid falls through
    // to the general jump, which is not given vid at all.
    if (code == 2 && !isBlankString(vid)) {
        ViewControllerNavManager::enterMoviePlayWithPidWithVid(albumId, vid);
        return;
    }
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        code, false, albumId, type, textOf(entry.nameCn()), textOf(entry.webUrl()), "", 1);
    if (auto d = delegate()) {
        d->showMovieDetailViewSuccess();
    }
}
