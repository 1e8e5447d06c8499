/*
 * Shows the stored favourites or follows as a poster grid, and lets the user delete one record or
 * clear them together. refreshData is the centre: it reads the records of dataType_ into
 * dataArray_ and reloads the grid, and deletions, notices and tips lead back to it. Single
 * deletions and the clearing of follows run on a background queue and return to the main thread
 * before touching the view. While deleteButton_ is set, a refresh first plays the shrinking of the
 * deleted poster, so that pointer must be dropped when a deletion fails.
 */
#include "Player/code/MyPage/NQFollowView.h"

#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewController.h"
#include "service/ImageCacheManager.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQPlayBillCell.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr const char* kEditTitle = "编辑";
constexpr const char* kDoneTitle = "完成";
constexpr int kPlayFromMyPage = 8;

// The wording and alert numbers that differ between the two record types. The first two texts fill
// the empty grid, the numbers select the question before clearing and the message after a
// deletion, and name goes into the failure message.
struct KindTexts {
    const char* noData;
    const char* noDataSub;
    int clearAlertId;
    int deletedAlertId;
    const char* name;
};

// Any type other than follows gets the favourites' texts, so a caller that must tell an unknown
// type apart has to check it itself, as chooseMenuRow does.
KindTexts textsOf(const std::string& dataType) {
    if (dataType == HistoryCommand::kFollow) {
        return {"您还没有追剧", "在详情页可点击'追剧'按钮进行追剧", 69, 116, "追剧"};
    }
    return {"您还没有收藏视频", "在详情页可点击'收藏'按钮进行收藏", 67, 115, "收藏"};
}

} // namespace

// Builds the controls and remembers the type but reads no records. Wiring and the first load wait
// for didMake, because weak references to this view need an owner.
NQFollowView::NQFollowView(const ui::Rect& frame, const std::string& dataType) : ui::View(frame) {
    const double w = frame.size.width;
    editButton_ = std::make_shared<NQUIButton>(ui::Rect(w - 120, 20, 100, 40));
    editButton_->setBackgroundColor(ui::Color::clearColor());
    editButton_->markUnSelected(std::string(kEditTitle));
    addSubview(editButton_);

    editTableViewController_ = std::make_shared<ui::TableViewController>(ui::TableViewStyle::Plain);
    editTableViewController_->tableView()->setBackgroundColor(ui::Color::whiteColor());
    editTableViewController_->tableView()->setFrame(ui::Rect(0, 0, 150, 200));

    const KindTexts texts = textsOf(dataType);
    contentMatrixView_ = ns::make<NQMatrixViewEx>(ui::Rect(4, 80, w - 8, 573));
    contentMatrixView_->setBackgroundColor(ui::Color::clearColor());
    contentMatrixView_->setBounces(true);
    contentMatrixView_->setShowsVerticalScrollIndicator(true);
    contentMatrixView_->setShowsHorizontalScrollIndicator(false);
    contentMatrixView_->setFlagNoDataTips(true);
    contentMatrixView_->setTipsNoData(texts.noData);
    contentMatrixView_->setSubTipsNoData(texts.noDataSub);
    addSubview(contentMatrixView_);
    dataType_ = dataType;
}

// The delegate is cleared before the dismissal so that the popover cannot call back into a view
// being destroyed.
NQFollowView::~NQFollowView() {
    if (editPopover_) {
        editPopover_->setDelegate({});
        editPopover_->dismissPopoverAnimated(false);
    }
}

void NQFollowView::didMake() {
    editButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { editAction(); }, ui::ControlEventTouchUpInside);
    auto menu = editTableViewController_->tableView();
    menu->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    menu->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    contentMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    contentMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    // Comes after the grid has its data source, because this call reads the records and reloads
    // the grid at once.
    setDataType(dataType_);
    ns::NotificationCenter::shared()->addObserver(ns::weakSelf(this), kFavNotifyChanged, nullptr,
                                                  [this](const ns::Notification&) { favNotifyChanged(); });
}

void NQFollowView::setDataType(const std::string& dataType) {
    dataType_ = dataType;
    refreshData();
}

// The change may be announced from a background queue, where this class itself runs deletions, so
// the refresh is moved to the main thread. The guard ties it to the life of this view.
void NQFollowView::favNotifyChanged() {
    ns::dispatchAsyncMain(ns::guard(this, [this] { refreshData(); }));
}

// Changes the flag and the button's title but not the cells. Callers reload the grid afterwards to
// show or hide the delete buttons.
void NQFollowView::setEditing(bool editing) {
    isEditing_ = editing;
    if (editing) {
        editButton_->markSelected(std::string(kDoneTitle));
    } else {
        editButton_->markUnSelected(std::string(kEditTitle));
    }
}

// An empty result also ends edit mode, since the button that would end it is hidden. A set
// deleteButton_ marks a deletion whose poster is still on the screen, and the grid reload then
// waits for the animation.
void NQFollowView::refreshData() {
    dataArray_ = HistoryCommand::searchAll(dataType_);
    if (!dataArray_.empty()) {
        editButton_->setHidden(false);
    } else {
        setEditing(false);
        editButton_->setHidden(true);
    }
    if (deleteButton_) {
        // The poster of the record just deleted shrinks away before the grid is read again.
        std::shared_ptr<ui::View> poster =
            deleteButton_->superview() ? deleteButton_->superview()->shared_from_this() : std::shared_ptr<ui::View>();
        // The poster cell stands turned in its strip: the shrink is applied on top of its own turn.
        const ui::AffineTransform upright = poster ? poster->transform() : ui::AffineTransform();
        // dataArray_ already lacks the deleted record while the grid still shows the old cells, so
        // a tap now could open the wrong video. Touches stay off until the grid has been reloaded.
        setUserInteractionEnabled(false);
        // The turn is restored before the reload because the cell can be reused, and would
        // otherwise come back at a tenth of its size. Dropping deleteButton_ makes the next
        // refresh a plain one.
        auto finish = ns::guard(this, [this, poster, upright](bool) {
            if (poster) {
                poster->setTransform(upright);
            }
            deleteButton_.reset();
            contentMatrixView_->reloadData();
            setUserInteractionEnabled(true);
        });
        ui::View::animate(
            0.5, 0, ui::ViewAnimationOptionCurveEaseIn,
            [poster, upright] {
                if (poster) {
                    poster->setTransform(ui::affineTransformScale(upright, 0.1, 0.1));
                }
            },
            std::move(finish));
        // Reloading here as well would replace the poster before it has shrunk.
        return;
    }
    contentMatrixView_->reloadData();
}

// --- Editing ---

void NQFollowView::editAction() {
    // The button has two roles: in edit mode it finishes editing, otherwise it opens the menu.
    if (isEditing_) {
        setEditing(false);
        contentMatrixView_->reloadData();
        return;
    }
    auto menu = editTableViewController_->tableView();
    menu->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    menu->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    // Made on first use and kept for later openings. The height of 88 is the two menu rows of 44
    // points each.
    if (!editPopover_) {
        editPopover_ = std::make_shared<ui::PopoverController>(editTableViewController_);
        editPopover_->setDelegate(ns::weakSelf<ui::PopoverControllerDelegate>(this));
        editPopover_->setPopoverContentSize(ui::Size{190, 88});
    }
    menu->reloadData();
    editPopover_->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(editButton_->frame(), shared_from_this(),
                                                                               ui::PopoverArrowDirectionUp, true);
}

void NQFollowView::popoverControllerDidDismissPopover(ui::PopoverController&) {
    editButton_->markUnSelected(std::string(kEditTitle));
}

// Row 0 turns on edit mode, and row 1 asks before clearing the list. Either way the menu closes
// afterwards.
void NQFollowView::chooseMenuRow(int row) {
    if (row == 0) {
        setEditing(true);
        contentMatrixView_->reloadData();
    } else if (row == 1) {
        setEditing(false);
        const KindTexts texts = textsOf(dataType_);
        // textsOf would give an unknown type the favourites' question, so such a type asks for
        // alert 0 instead, and the null check below covers an alert that cannot be made.
        const bool known = dataType_ == HistoryCommand::kFavourite || isFollows();
        auto alert =
            NQAlertView::alertWithIdentifier(known ? texts.clearAlertId : 0, ns::weakSelf<ui::AlertViewDelegate>(this),
                                             std::string("关闭"), {std::string("确定")});
        if (alert) {
            // The tag carries the record type to the answer: a dataType_ of "3" gives
            // kClearAlertTagBase + 3, which alertViewDidDismissWithButtonIndex handles as follows.
            alert->setTag(kClearAlertTagBase + std::atoi(dataType_.c_str()));
            alert->show();
        }
    }
    if (editPopover_) {
        editPopover_->dismissPopoverAnimated(true);
    }
}

void NQFollowView::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) {
    // Index 1 is the confirming button and 0 the closing one, so any other answer leaves the
    // records alone.
    if (index != 1) {
        return;
    }
    // Follows are also known to the server, so clearing them needs the network and runs in the
    // background under a loading indicator. Favourites are deleted directly on this thread.
    if (alert.tag() == kClearAlertTagBase + 3) {
        if (NetworkReachability::connectedToNetwork()) {
            if (auto d = delegate()) {
                d->addLoading(kLoadingType);
            }
            cleanFollowInfo();
        } else if (auto d = delegate()) {
            d->showTip(kNoNetworkOnClear);
        }
    } else if (alert.tag() == kClearAlertTagBase + 2) {
        HistoryCommand::deleteByDataType(HistoryCommand::kFavourite);
    }
    refreshData();
}

// The completion is prepared here and moved through the background queue back to the main thread,
// so the worker never touches the view. It reads the list again whatever the outcome, and records
// that were not cleared simply stay in the grid.
void NQFollowView::cleanFollowInfo() {
    auto done = ns::guard(this, [this] {
        if (auto d = delegate()) {
            d->removeLoading();
        }
        refreshData();
    });
    ns::dispatchGlobal(ns::DispatchPriority::Default, [done = std::move(done)]() mutable {
        // Clears nothing when the server keeps the follow pushes.
        HistoryCommand::deleteByDataType(HistoryCommand::kFollow);
        ns::dispatchAsyncMain(std::move(done));
    });
}

// Returns without a network before deleteButton_ is set, so that a later refresh does not shrink a
// poster whose record was never deleted.
void NQFollowView::deleteAction(NQUIButton& button) {
    if (isFollows()) {
        if (!NetworkReachability::connectedToNetwork()) {
            if (auto d = delegate()) {
                d->showTip(kNoNetworkOnDelete);
            }
            return;
        }
        if (auto d = delegate()) {
            d->addLoading(kLoadingType);
        }
    }
    // Held until the deletion is over: refreshData finds the poster to shrink through this
    // button's superview.
    deleteButton_ = std::static_pointer_cast<NQUIButton>(button.shared_from_this());
    // The button's index is the record's ID, set when the cell was filled, and not a position in
    // the grid.
    const std::vector<int> ids = {button.index()};
    auto finished = ns::guard(this, [this](bool failed, const std::string& tip) { deleteFinished(failed, tip); });
    // The worker gets copies of the type and the IDs rather than this, so it does not depend on
    // the view still being there. Only the guarded completion refers to the view, and it runs on
    // the main thread.
    ns::dispatchGlobal(
        ns::DispatchPriority::Default, [dataType = dataType_, ids, finished = std::move(finished)]() mutable {
            bool failed = false;
            std::string tip = deleteOperation(dataType, ids, failed);
            ns::dispatchAsyncMain([finished = std::move(finished), failed, tip]() mutable { finished(failed, tip); });
        });
}

// failed is raised here but never cleared, so the caller must start it at false. The returned tip
// belongs to the last ID, and an empty list gives an empty tip.
std::string NQFollowView::deleteOperation(const std::string& dataType, const std::vector<int>& ids, bool& failed) {
    const KindTexts texts = textsOf(dataType);
    std::string tip;
    for (int id : ids) {
        if (HistoryCommand::deleteByID(id)) {
            tip = AlertTexts::message(texts.deletedAlertId);
        } else {
            failed = true;
            // For follows this reads "取消追剧失败", for favourites "取消收藏失败".
            tip = std::string("取消") + texts.name + "失败";
        }
    }
    return tip;
}

// After a failure the button is dropped first, because showTip refreshes the list and would
// otherwise shrink a poster whose record still exists. After a success it stays set, and that same
// refresh plays the animation.
void NQFollowView::deleteFinished(bool failed, const std::string& tip) {
    if (failed) {
        deleteButton_.reset();
    }
    if (auto d = delegate()) {
        d->removeLoading();
    }
    showTip(tip);
}

// Also reloads the records, which deleteFinished relies on. The left space of 180 matches the
// width of the page's master column, so the notice is placed relative to the area beside it.
void NQFollowView::showTip(const std::string& text) {
    auto toast = NQAutocloseToastView::sharedView();
    toast->setFLeftSpace(180);
    toast->showWithText(true, text);
    refreshData();
}

// --- The grid ---

int NQFollowView::numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) {
    if (matrixView != contentMatrixView_.get()) {
        return 0;
    }
    // Rounds up so that a part-filled strip counts: with five columns, 11 records give (11 + 4) /
    // 5 = 3 strips, and 0 records give none.
    const auto n = static_cast<int>(dataArray_.size());
    return (n + kColumns - 1) / kColumns;
}

int NQFollowView::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) {
    if (matrixView != contentMatrixView_.get()) {
        return 0;
    }
    const auto n = static_cast<int>(dataArray_.size());
    const int rows = (n + kColumns - 1) / kColumns;
    // The last strip holds the remainder: with five columns, 11 records leave 1 cell in strip 2,
    // while 10 records fill both strips. Strips past the end have no cells.
    if (section == rows - 1 && n % kColumns != 0) {
        return n % kColumns;
    }
    return section < rows ? kColumns : 0;
}

std::optional<std::string> NQFollowView::matrixViewSectionIndentifierIndexPath(NQMatrixViewEx* matrixView,
                                                                               ns::IndexPath) {
    return std::string(matrixView == contentMatrixView_.get() ? "contentSectionCell" : "categorySectionCell");
}

// The cast drops the fraction so that a full strip does not grow wider than the grid: 828 points
// over five columns give 165, not 165.6.
double NQFollowView::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    return matrixView == contentMatrixView_.get() ? static_cast<int>(contentMatrixView_->frame().size.width / kColumns)
                                                  : 0;
}

// Cells are square, so the height follows the width.
double NQFollowView::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) {
    return matrixCellWidthWidthForRowAtIndexPath(matrixView, path);
}

std::shared_ptr<ui::TableViewCell>
NQFollowView::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView, ui::TableView* section,
                                                               ns::IndexPath path) {
    if (matrixView != contentMatrixView_.get()) {
        return nullptr;
    }
    section->setScrollEnabled(false);
    auto cell = std::dynamic_pointer_cast<NQPlayBillCell>(section->dequeueReusableCellWithIdentifier("contentCell"));
    if (!cell) {
        cell = std::make_shared<NQPlayBillCell>(ui::TableViewCellStyle::Default, "contentCell", true);
        cell->setBackgroundColor(ui::Color::clearColor());
    }
    // Turns strip and column into a position in the list: with five columns, strip 2 and column 1
    // give 11. A position past the end returns the cell unfilled instead of reading outside
    // dataArray_.
    const auto i = static_cast<std::size_t>(path.section * kColumns + path.row);
    if (i >= dataArray_.size()) {
        return cell;
    }
    const MovieInfo& record = dataArray_[i];
    const auto& remove = cell->editButton();
    remove->setHidden(!isEditing_);
    remove->setIndex(record.ID());
    // A reused cell still carries the handler from its last use. Without this removal one tap
    // would start several deletions.
    remove->removeTarget(nullptr, ui::ControlEventTouchUpInside);
    remove->addTarget(
        ns::weakSelf(this),
        [this](ui::Control* sender, const ui::Event*) {
            if (auto* button = dynamic_cast<NQUIButton*>(sender)) {
                deleteAction(*button);
            }
        },
        ui::ControlEventTouchUpInside);
    const auto& tile = cell->simpleView();
    ImageCacheManager::setImageViewWithUrlStringWithDefaultString(tile->imageView(), record.icon().value_or(""),
                                                                  "default_load1.png");
    tile->mainTitleLabel()->setText(record.title().value_or(""));
    tile->setUpdateInfoAndVipTag("", record.viptag().value_or(""));
    // Keeps the tile from taking the touch itself, so that a tap can select the cell.
    tile->setUserInteractionEnabled(false);
    return cell;
}

void NQFollowView::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) {
    const auto i = static_cast<std::size_t>(path.section * kColumns + path.row);
    if (matrixView != contentMatrixView_.get() || i >= dataArray_.size()) {
        return;
    }
    // A copy, so the record stays valid even if opening the video leads to a refresh that replaces
    // dataArray_.
    const MovieInfo record = dataArray_[i];
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        1, false, record.movie_ID().value_or(""), record.sourceType().value_or(""), record.title().value_or(""), "", "",
        kPlayFromMyPage);
}

bool NQFollowView::matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx*) {
    return false;
}

// --- The menu ---

int NQFollowView::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return 2;
}

double NQFollowView::tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) {
    return 44;
}

std::shared_ptr<ui::TableViewCell> NQFollowView::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                ns::IndexPath path) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("EditCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "EditCell");
    }
    cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
    // The order must match chooseMenuRow: row 0 starts deleting single records and row 1 clears
    // the list.
    cell->textLabel()->setText(path.row == 0 ? "删除" : "清空");
    return cell;
}

void NQFollowView::tableViewDidSelectRowAtIndexPath(ui::TableView*, ns::IndexPath path) {
    chooseMenuRow(path.row);
}
