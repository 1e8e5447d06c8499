/*
 * Shows one topic or chart: the entries in a column, the first video in a panel, the rest in a
 * grid. A load clears both models, hides the content and asks the service; the answer fills the
 * model of the page's type and goes to onDataPrepared, which fills the views or falls back to the
 * failure view. Panel, column and grid read the held model through videos() and navCount(), so a
 * changed model needs both tables reloaded. Choosing a row stores its id and starts the next load;
 * retries and reappearing use the same id.
 */
#include "Player/code/Catalogue/SubjectViewController.h"

#include "Player/code/Catalogue/NQSubjectMatrixCell.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/ImageCacheManager.h"
#include "service/NQDataModelEngine.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/NQImageView.h"
#include "ui/NQLabelContainer.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQStyleLabel.h"

namespace {

// Shared by the grid's row count, cell count and index sums, which must agree with each other.
constexpr int kColumns = 3;
constexpr double kSlideDuration = 0.2;

// Absent text becomes empty, so labels and the jump dispatcher get a plain string.
std::string text(const OptionalText& value) {
    return value.value_or(std::string());
}

ui::Color grey(int level) {
    return ui::Color::rgb255(level, level, level);
}

// Moved 20 points down on systems of version 7 and later.
void place(ui::View& view, const ui::Rect& frame) {
    set7Frame(view, frame);
}

} // namespace

SubjectViewController::SubjectViewController(int type, std::string subjectId)
    : type_(type), currentId_(std::move(subjectId)) {
    // Called for the title, which loadView copies into the channel label; type_ itself is already
    // set.
    setType(type);
}

SubjectViewController::~SubjectViewController() {
    // Cancels by module, which follows from type_, so the type must still be the one the requests
    // were made with.
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(module());
    if (errorAlert_) {
        errorAlert_->setDelegate({});
    }
}

void SubjectViewController::setType(int type) {
    // Type 2 is the charts page; other values get the topics title, but videos() and navCount()
    // stay empty unless the type is 1 or 2. loadView builds the badge and the title width for the
    // type of that moment, so set it before the view loads.
    type_ = type;
    setTitle(type == 2 ? "排行榜" : "专题");
}

const SubjectVideos& SubjectViewController::videos() const {
    // Static, so the returned reference is valid even without data. Otherwise it points into the
    // held model and dies when refreshDataById resets that model; do not keep it across a load.
    static const SubjectVideos none;
    if (type_ == 2) {
        return chartModel_ && chartModel_->block() ? chartModel_->block()->video() : none;
    }
    if (type_ == 1) {
        return subjectModel_ && subjectModel_->block() ? subjectModel_->block()->video() : none;
    }
    return none;
}

int SubjectViewController::navCount() const {
    if (type_ == 2) {
        return chartModel_ ? static_cast<int>(chartModel_->nav().size()) : 0;
    }
    if (type_ == 1) {
        return subjectModel_ ? static_cast<int>(subjectModel_->nav().size()) : 0;
    }
    return 0;
}

std::string SubjectViewController::navName(int row) const {
    // navCount() is 0 without a model and for other types, so a row that passes this check
    // guarantees the model read below: charts for type 2, topics otherwise.
    if (row < 0 || row >= navCount()) {
        return "";
    }
    const auto r = static_cast<std::size_t>(row);
    return type_ == 2 ? text(chartModel_->nav()[r]->cname()) : text(subjectModel_->nav()[r]->sname());
}

std::string SubjectViewController::navId(int row) const {
    // An empty result, passed on to refreshDataById, asks for the service's default entry.
    if (row < 0 || row >= navCount()) {
        return "";
    }
    const auto r = static_cast<std::size_t>(row);
    return type_ == 2 ? text(chartModel_->nav()[r]->cid()) : text(subjectModel_->nav()[r]->sid());
}

// --- Building ---

void SubjectViewController::loadView() {
    SubCommonViewController::loadView();
    channelLbl()->setText(title());
    channelLbl()->setHidden(false);

    leftBackground_ = std::make_shared<ui::ImageView>();
    place(*leftBackground_, {0, 44, 180, 654});
    leftBackground_->setUserInteractionEnabled(true);
    leftBackground_->setClipsToBounds(true);
    view()->addSubview(leftBackground_);
    // Added before the table, so the bar lies behind it and shows through the table's clear
    // background. It stays hidden until an answer is there and placeSlide can put it on a row.
    slideImageView_ = std::make_shared<ui::ImageView>(ui::Rect{0, 18, 181, 50});
    slideImageView_->setImage(ui::Image::imageNamed("myqiro_slip_bg.png"));
    slideImageView_->setHidden(true);
    leftBackground_->addSubview(slideImageView_);
    leftTableView_ = std::make_shared<ui::TableView>(ui::Rect{30, 26, 160, 618}, ui::TableViewStyle::Plain);
    leftTableView_->setBackgroundColor(ui::Color::clearColor());
    leftTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    leftTableView_->setShowsVerticalScrollIndicator(false);
    leftTableView_->setAlwaysBounceVertical(false);
    leftTableView_->setBounces(false);
    leftTableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    leftTableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    leftBackground_->addSubview(leftTableView_);
    // Read after place(), so the divider takes over the shifted top; sending it through place() as
    // well would move it twice.
    const ui::Rect left = leftBackground_->frame();
    auto divider = std::make_shared<ui::View>(ui::Rect{180, left.origin.y, 0.5, left.size.height});
    divider->setBackgroundColor(grey(161));
    view()->addSubview(divider);

    firstView_ = std::make_shared<ui::View>();
    place(*firstView_, {185, 44, 300, 654});
    firstView_->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(firstView_);
    thumbailBg_ = std::make_shared<ui::ImageView>(ui::Rect{0, 10, 300, 400});
    thumbailBg_->setBackgroundColor(ui::Color::clearColor());
    thumbailBg_->setUserInteractionEnabled(true);
    firstView_->addSubview(thumbailBg_);
    thumbailView_ = std::make_shared<NQImageView>(ui::Rect{15, 11, 270, 360});
    thumbailView_->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
    thumbailView_->setUserInteractionEnabled(true);
    thumbailBg_->addSubview(thumbailView_);
    // Added last, so the frame picture is drawn over the thumbnail, which sits 15 in and 11 down
    // inside it.
    auto pictureFrame = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 300, 400});
    pictureFrame->setImage(ui::Image::imageNamed("subject_thumbail_bg.png"));
    thumbailBg_->addSubview(pictureFrame);
    // thumb is in the coordinates of thumbailBg_, which itself starts 10 down in firstView_. The
    // badge therefore lands at x 15 + 270 - 60 = 225 and y 11 + 360 + 28 = 399, which is 18 below
    // the picture's bottom edge at 381.
    const ui::Rect thumb = thumbailView_->frame();
    if (type_ == 2) {
        rankBadge_ = std::make_shared<NQStyleLabel>(
            ui::Rect{thumb.origin.x + thumb.size.width - 60, thumb.origin.y + thumb.size.height + 28, 60, 60}, 1);
        firstView_->addSubview(rankBadge_);
    }
    // On charts the title is 210 wide and ends at x 226, about where the badge begins; topics have
    // no badge and use 270.
    titleLabel_ = std::make_shared<NQAutoResizeLabel>(ui::Rect{16, 415, type_ == 2 ? 210.0 : 270.0, 80});
    titleLabel_->setNMaxLines(2); // the height follows the text up to this limit
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    titleLabel_->setTextColor(grey(39));
    titleLabel_->setFont(ui::Font::boldSystemFont(26));
    firstView_->addSubview(titleLabel_);
    // The frames of this block and of the two score labels are starting values; loadFirstView
    // stacks them below the title once its height is known.
    infoContainer_ = std::make_shared<NQLabelContainer>(ui::Rect{16, 500, 270, 200});
    infoContainer_->setBackgroundColor(ui::Color::clearColor());
    infoContainer_->setNMaxLinesOfUnit(3);
    infoContainer_->setFFontSize(16);
    infoContainer_->setFVGap(5);
    infoContainer_->setColorText(ui::Color::colorWithWhiteAlpha(0.8047, 1));
    infoContainer_->setContainerAlignment(1);
    infoContainer_->setBClipBottomSpace(true);
    firstView_->addSubview(infoContainer_);
    scoreTitle_ = std::make_shared<ui::Label>(ui::Rect{16, 610, 50, 30});
    scoreTitle_->setBackgroundColor(ui::Color::clearColor());
    scoreTitle_->setTextAlignment(ui::TextAlignment::Left);
    scoreTitle_->setTextColor(ui::Color::colorWithWhiteAlpha(0.8047, 1));
    scoreTitle_->setFont(ui::Font::systemFont(16));
    firstView_->addSubview(scoreTitle_);
    scorePoint_ = std::make_shared<ui::Label>(ui::Rect{61, 610, 50, 30});
    scorePoint_->setBackgroundColor(ui::Color::clearColor());
    scorePoint_->setTextAlignment(ui::TextAlignment::Left);
    scorePoint_->setTextColor(ui::Color::rgb255(255, 174, 0));
    scorePoint_->setFont(ui::Font::systemFont(22));
    firstView_->addSubview(scorePoint_);

    // Starts at x 485, where the panel ends (185 + 300).
    contentMatrixView_ = ns::make<NQMatrixViewEx>();
    place(*contentMatrixView_, {485, 54, 529, 654});
    contentMatrixView_->setBackgroundColor(ui::Color::clearColor());
    contentMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    contentMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    contentMatrixView_->setScrollEnabled(true);
    contentMatrixView_->setAlwaysBounceVertical(false);
    contentMatrixView_->setBounces(false);
    contentMatrixView_->setShowsHorizontalScrollIndicator(true);
    contentMatrixView_->setShowsVerticalScrollIndicator(false);
    view()->addSubview(contentMatrixView_);

    startFlipLogo();
}

// --- Appearing ---

void SubjectViewController::viewWillAppear(bool animated) {
    SubCommonViewController::viewWillAppear(animated);
    ns::NotificationCenter::shared()->post(kHideVIPExpirePromptViewNotification);
    // Runs on each appearance with the id last chosen, so coming back to the page keeps the entry
    // but fetches it again.
    refreshDataById(currentId_);
}

void SubjectViewController::viewWillDisappear(bool animated) {
    SubCommonViewController::viewWillDisappear(animated);
    removeLoading();
}

void SubjectViewController::addLoading() {
    SubCommonViewController::addLoading();
    // The insets keep the 180 wide navigation column and the top uncovered: 64 is the content's 44
    // plus the 20 of the shift. The base call comes first because it has to provide the loading
    // view.
    ltloadingView()->setFTopSpace(64);
    ltloadingView()->setFBottomSpace(55);
    ltloadingView()->setFLeftSpace(180);
    ltloadingView()->setFRightSpace(0);
}

// --- Loading ---

void SubjectViewController::refreshDataById(const std::string& id) {
    // Called for its effect: it builds the view if that has not happened yet, so that firstView_
    // and contentMatrixView_ exist below.
    view();
    if (viewRequestFail()) {
        viewRequestFail()->setHidden(true);
    }
    addLoading();
    firstView_->setHidden(true);
    contentMatrixView_->setHidden(true);
    // Without models hasData() is false until an answer of this load is parsed, and the callbacks
    // below rely on that. The navigation table is not reloaded here, so it keeps its old rows
    // until onDataPrepared.
    subjectModel_.reset();
    chartModel_.reset();
    // Must precede the new request: it stops the module's earlier ones, so an answer for the entry
    // just left cannot replace the new one, and it would cancel the new request too if it came
    // later.
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(module());

    NQDataModelEngine::refreshTaskWithUrlModule(module(), {id},
                                                ns::guard(this,
                                                          [this](const ns::Value& body, const OptionalText&) {
                                                              // Each answer replaces the model. A body the model
                                                              // refuses gives null, which onDataPrepared turns
                                                              // into the failure view.
                                                              if (type_ == 2) {
                                                                  chartModel_ =
                                                                      NQJSONModel::modelWithJSON<ChartModel>(body);
                                                              } else {
                                                                  subjectModel_ =
                                                                      NQJSONModel::modelWithJSON<SubjectModel>(body);
                                                              }
                                                              onDataPrepared();
                                                          }),
                                                ns::guard(this, [this]() { onDataPrepared(); }),
                                                ns::guard(this,
                                                          [this]() {
                                                              // With an answer already shown there is nothing to
                                                              // redo; without one onDataPrepared leads to the
                                                              // failure view.
                                                              if (!hasData()) {
                                                                  onDataPrepared();
                                                              }
                                                          }),
                                                ns::guard(this, [this](const std::optional<net::Error>&) {
                                                    // An error leaves an answer already on screen in
                                                    // place; the alert appears either way.
                                                    if (!hasData()) {
                                                        onDataPrepared();
                                                    }
                                                    showErrorAlert();
                                                }));
}

void SubjectViewController::showErrorAlert() {
    // Held in a member so that the destructor can detach the alert from its delegate.
    errorAlert_ = NQAlertView::alertWithIdentifier(kErrorAlertId, {}, std::string("确定"), {});
    if (errorAlert_) {
        errorAlert_->show();
    }
}

void SubjectViewController::onDataPrepared() {
    removeLoading();
    loadFirstView();
    // The content is unhidden before it is known whether a model came; onRequestDataError hides it
    // again, so the hasData() test must stay at the end.
    slideImageView_->setHidden(false);
    firstView_->setHidden(false);
    contentMatrixView_->setHidden(false);
    // The rows must be reloaded before setNavIndex, because placeSlide asks the table for the
    // row's rectangle and the old rows may differ in number.
    leftTableView_->reloadData();
    if (type_ == 2 && chartModel_) {
        setNavIndex(chartModel_->getCurrentNavIndex());
    } else if (type_ == 1 && subjectModel_) {
        setNavIndex(subjectModel_->getCurrentNavIndex());
    } else {
        // A negative index changes nothing: navIndex_ and the bar keep their last values.
        setNavIndex(-1);
    }
    leftTableView_->reloadData(); // again: the rows' colours follow the index just set
    contentMatrixView_->reloadData();
    // The section count has to be tested first: with no grid videos
    // matrixViewNumberOfCellsInSection(…, 0) still answers 3, though there is no row to scroll to.
    if (navCount() > 0 && numberOfSectionsInMatrixView(contentMatrixView_.get()) > 0 &&
        matrixViewNumberOfCellsInSection(contentMatrixView_.get(), 0) > 0) {
        contentMatrixView_->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    }
    if (!hasData()) {
        onRequestDataError();
    }
}

void SubjectViewController::onRequestDataError() {
    // Needed here as well, since reloadFailRequestData can come straight to this method. The
    // navigation column stays visible.
    removeLoading();
    slideImageView_->setHidden(true);
    firstView_->setHidden(true);
    contentMatrixView_->setHidden(true);
    if (viewRequestFail()) {
        viewRequestFail()->setHidden(false);
        if (auto parent = viewRequestFail()->superview()) {
            parent->bringSubviewToFront(viewRequestFail().get());
        }
    }
}

void SubjectViewController::loadFirstView() {
    const auto& list = videos();
    // The panel needs a navigation list as well as a non-null first video; otherwise it gets the
    // placeholder state at the end.
    if (navCount() > 0 && !list.empty() && list.front()) {
        const OldMovieDetailModel& item = *list.front();
        ImageCacheManager::setImageViewWithUrlStringWithDefaultString(thumbailView_, text(item.icon()),
                                                                      "subject_default_bg");
        // The order matters from here on: the text sets the title's height, the title's bottom
        // places the info block, and the block's bottom places the score. A title 60 high puts the
        // block at 415 + 60 + 15 = 490; if the block is 90 high after resetLayout, the score goes
        // to 580.
        titleLabel_->setText(text(item.title()));
        infoContainer_->setArrayContent(item.getSpecArray());
        const ui::Rect title = titleLabel_->frame();
        infoContainer_->setFrame({16, title.origin.y + title.size.height + 15, 270, 200});
        infoContainer_->resetLayout();
        // Judged by the whole-number part, so "0.8" counts as no score, while "7.9" passes and is
        // shown unchanged.
        const bool noScore = !item.score() || isBlankString(*item.score()) || ns::intValue(*item.score()) <= 0;
        scoreTitle_->setHidden(noScore);
        scorePoint_->setHidden(noScore);
        if (!noScore) {
            const ui::Rect info = infoContainer_->frame();
            const double bottom = info.origin.y + info.size.height;
            scoreTitle_->setFrame({16, bottom, 50, 20});
            scoreTitle_->setText("评分:");
            // Raised by 2 so that the 25 high number is centred at bottom + 10.5, close to the 20
            // high caption's bottom + 10.
            scorePoint_->setFrame({61, bottom - 2, 50, 25});
            scorePoint_->setText(*item.score());
        }
        return;
    }
    // The views are reused from load to load, so what an earlier entry left in them is cleared.
    thumbailView_->setImage(ui::Image::imageNamed("subject_default_bg.png"));
    titleLabel_->setText("");
    infoContainer_->setArrayContent(ns::Value::emptyArray());
    infoContainer_->resetLayout();
    scoreTitle_->setHidden(true);
    scorePoint_->setHidden(true);
}

void SubjectViewController::reloadFailRequestData() {
    // A retry asks for the same id as before. Offline, no request is made: the lost network is
    // reported and the failure view is put back.
    if (NetworkReachability::connectedToNetwork()) {
        addLoading();
        refreshDataById(currentId_);
        return;
    }
    NetworkReachability::theNetOutOfSeverce();
    onRequestDataError();
}

// --- Navigation column ---

void SubjectViewController::setNavIndex(int index) {
    if (index < 0) {
        return;
    }
    navIndex_ = index;
    placeSlide(true);
}

void SubjectViewController::placeSlide(bool animated) {
    // Also true while a load is running: the models are gone, so the count is 0, yet the old rows
    // can still be scrolled.
    if (navIndex_ >= navCount()) {
        return;
    }
    // The row's rectangle is in the table's content coordinates; converting it adds the table's
    // top and takes off the scroll offset. Row 3 of 50 high rows, with the table scrolled by 40,
    // gives 26 + 150 - 40 = 136.
    const ui::Rect row =
        leftTableView_->convertRectToView(leftTableView_->rectForRowAtIndexPath({0, navIndex_}), leftBackground_.get());
    auto slide = slideImageView_;
    // Captures the view and the rectangle by value, so the animation does not depend on the page.
    auto move = [slide, row]() { slide->setFrame({0, row.origin.y, 181, row.size.height}); };
    if (animated) {
        ui::View::animate(kSlideDuration, move);
    } else {
        move();
    }
}

int SubjectViewController::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return navCount();
}

std::shared_ptr<ui::TableViewCell> SubjectViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                         ns::IndexPath path) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("navCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "navCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clearColor());
    }
    cell->textLabel()->setFont(ui::Font::systemFont(18));
    cell->textLabel()->setTextAlignment(ui::TextAlignment::Left);
    // Set outside the creation branch, because a dequeued cell still carries another row's colour
    // and text.
    cell->textLabel()->setTextColor(path.row == navIndex_ ? ui::Color::whiteColor() : grey(57));
    cell->textLabel()->setText(navName(path.row));
    return cell;
}

void SubjectViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    if (path.row == navIndex_) {
        return;
    }
    // Recoloured by hand because the table is reloaded only when the load ends. This must run
    // before setNavIndex overwrites the old index. A row scrolled out of sight has no cell, hence
    // the null tests here and below.
    if (auto old = tableView->cellForRowAtIndexPath({0, navIndex_})) {
        old->textLabel()->setTextColor(ui::Color::colorWithWhiteAlpha(0.5, 1));
    }
    setNavIndex(path.row);
    if (auto chosen = tableView->cellForRowAtIndexPath(path)) {
        chosen->textLabel()->setTextColor(ui::Color::whiteColor());
        chosen->setNeedsDisplay();
    }
    // UIKit does not report a selection made in code to the delegate, so this does not call back
    // into this method.
    tableView->selectRowAtIndexPath(path, true, ui::TableViewScrollPosition::None);
    // The id has to be read before refreshDataById drops the model. While a load is already
    // running navCount() is 0, so the current id is kept and asked for again.
    if (path.row < navCount()) {
        currentId_ = navId(path.row);
    }
    refreshDataById(currentId_);
}

void SubjectViewController::scrollViewDidScroll(ui::ScrollView* scrollView) {
    if (scrollView != leftTableView_.get() || leftTableView_->numberOfSections() < 1) {
        return;
    }
    // Not animated, so the bar stays on its row at each scroll step instead of trailing behind it.
    placeSlide(false);
}

// --- Grid ---

int SubjectViewController::numberOfSectionsInMatrixView(NQMatrixViewEx* /*matrixView*/) {
    // The first video is in the panel, so n - 1 remain, rounded up to rows of three: 8 videos
    // leave 7, and (7 + 2) / 3 = 3 rows. With 0 or 1 video there is no section.
    const int n = static_cast<int>(videos().size());
    return n <= 1 ? 0 : (n - 1 + kColumns - 1) / kColumns;
}

int SubjectViewController::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) {
    const int rest = static_cast<int>(videos().size()) - 1;
    // A last row that is not full gets the remainder: 7 grid videos give rows of 3, 3 and 1, while
    // 6 give two full rows. The answer has a meaning only for sections below the section count.
    if (section == numberOfSectionsInMatrixView(matrixView) - 1 && rest % kColumns != 0) {
        return rest % kColumns;
    }
    return kColumns;
}

std::shared_ptr<ui::TableViewCell> SubjectViewController::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixViewEx* /*matrixView*/, ui::TableView* sectionTable, ns::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<NQSubjectMatrixCell>(
        sectionTable->dequeueReusableCellWithIdentifier(NQSubjectMatrixCell::kIdentifier));
    if (!cell) {
        cell = std::make_shared<NQSubjectMatrixCell>();
        cell->playBillView()->setContentMode(ui::ContentMode::ScaleAspectFit);
        cell->playBillView()->setClipsToBounds(true);
        cell->playBillView()->setBackgroundColor(ui::Color::blackColor());
    }
    // k counts the grid's videos from 0, and k + 1 skips the one in the panel: section 1, column 2
    // gives k = 5 and entry 6 of the list.
    const int k = kColumns * path.section + path.row;
    const auto& list = videos();
    // The grid must get a cell even for a position without a video, so the cell is returned
    // without being filled.
    if (k + 1 >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(k + 1)]) {
        return cell;
    }
    const OldMovieDetailModel& item = *list[static_cast<std::size_t>(k + 1)];
    ImageCacheManager::setImageViewWithUrlStringWithDefaultString(cell->playBillView(), text(item.icon()),
                                                                  "default_load1.png");
    cell->titleLabel()->setText(text(item.title()));
    const ui::Rect title = cell->titleLabel()->frame();
    if (type_ == 2) {
        cell->indexLabel()->setHidden(false);
        // Ranks count from 1 and the panel holds rank 1, so the grid's first cell (k = 0) shows 2.
        cell->indexLabel()->setIndexValue(k + 2);
        cell->subTitleLabel()->setHidden(true);
        cell->titleLabel()->setNumberOfLines(2);
        // The title's width becomes the rank label's left edge, which keeps room for the number
        // beside it.
        cell->titleLabel()->setFrame(
            {title.origin.x, title.origin.y, cell->indexLabel()->frame().origin.x, title.size.height});
    } else {
        cell->indexLabel()->setHidden(true);
        cell->subTitleLabel()->setHidden(false);
        cell->subTitleLabel()->setText(text(item.subtitle()));
        cell->titleLabel()->setNumberOfLines(1);
    }
    return cell;
}

double SubjectViewController::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    return matrixView->frame().size.width / kColumns;
}

double SubjectViewController::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) {
    return type_ == 2 ? 280 : 290;
}

void SubjectViewController::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath path) {
    // The same k + 1 as in the cell method; the two must change together, or a tap opens a
    // neighbour of the video shown.
    openVideo(kColumns * path.section + path.row + 1);
}

void SubjectViewController::openVideo(int index) {
    const auto& list = videos();
    // Also catches a tap that arrives after a load has emptied videos().
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(index)]) {
        return;
    }
    const OldMovieDetailModel& item = *list[static_cast<std::size_t>(index)];
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        ns::intValue(text(item.at())), item.IsNeedJump(), text(item.id()), text(item.type()), text(item.title()), "",
        "", kPlayFromTopics);
}

// --- First-video picture ---

void SubjectViewController::NQImageViewTouchBegin(NQImageView* view) {
    // The shade, black at 40 percent, goes into the parent because the picture's frame is in the
    // parent's coordinates. One already there means the press is shown; a second would stay
    // behind, since NQImageViewTouchCancel removes a single shade.
    auto parent = view->superview();
    if (!parent || parent->viewWithTag(kPressTag)) {
        return;
    }
    auto shade = std::make_shared<ui::View>(view->frame());
    shade->setTag(kPressTag);
    shade->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.4));
    shade->setClipsToBounds(true);
    parent->addSubview(shade);
}

void SubjectViewController::NQImageViewTouchCancel(NQImageView* view) {
    if (auto parent = view->superview()) {
        if (auto shade = parent->viewWithTag(kPressTag)) {
            shade->removeFromSuperview();
        }
    }
}

void SubjectViewController::NQImageViewTouchEnd(NQImageView* view) {
    // The shade is removed first, so that it is not left on the picture when the video opens.
    NQImageViewTouchCancel(view);
    openVideo(0);
}
