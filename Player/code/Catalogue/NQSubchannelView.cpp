/*
 * Shows one catalogue channel as a paged grid of posters, under a bar with a sort strip, the
 * chosen filter names and a button that unfolds a filter panel. The filter answer gives the
 * channel's rows, and filterKeyArray_ keeps one choice for each; taps and preset filters change
 * those choices, which filterPath turns into part of the page request. Answers collect in
 * dataArray_, from which the grid callbacks build their tiles. startNumber_ and totalCount_ decide
 * which page comes next, and selection_ ties an answer to the choice it was asked for. The filter
 * request comes first, since its answer starts the first page.
 */
#include "Player/code/Catalogue/NQSubchannelView.h"

#include "Player/code/Catalogue/CataloguePages.h"
#include "Player/code/Catalogue/NQChannelTypeView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "service/ImageCacheManager.h"
#include "service/NQChannelListModel.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"
#include "ui/FlickTabView.h"
#include "ui/NQDropDownRefreshMatrixView.h"
#include "ui/NQImageView.h"
#include "ui/NQSimpleView.h"
#include "ui/Palette.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kWidth = 1024;
constexpr double kHeight = 649;
constexpr double kTitleBarHeight = 54;
constexpr double kRefreshDelay = 0.2;
constexpr double kPanelDuration = 0.25;
constexpr double kArrowDuration = 0.2;
constexpr int kPlayFromList = 1;

std::string text(const OptionalText& value) {
    return value.value_or(std::string());
}

// An absent text and one holding nothing visible count the same here, so the callers need not test
// for presence first.
bool blank(const OptionalText& value) {
    return !value || isBlankString(*value);
}

int countOf(const OptionalText& value) {
    return value ? ns::intValue(*value) : 0;
}

// Builds one entry of filterKeyArray_: the key and id end up in the request path, the name in the
// title bar.
std::shared_ptr<NQFilterValueModel> selection(const OptionalText& key, const OptionalText& id,
                                              const OptionalText& name) {
    auto value = std::make_shared<NQFilterValueModel>();
    value->setKey(key);
    value->setId(id);
    value->setName(name);
    return value;
}

} // namespace

NQSubchannelView::NQSubchannelView(const ui::Rect& frame, const std::string& cid, bool isAlbum)
    : ui::View(frame), currentCid_(cid), isAlbum_(isAlbum) {
    setBackgroundColor(ui::Color::clearColor());
    const int id = channel();
    // Only 40 lasts: getCurrentPageData replaces any other value with 1 for albums or 3 for videos
    // before each request.
    videoSource_ = id == 1000 ? 40 : (id == 3 || id == 4 || id == 20) ? 3 : 1;

    filterView_ = std::make_shared<ui::View>(ui::Rect{0, 0, kWidth, kTitleBarHeight});
    filterView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(filterView_);
    chosenView_ = std::make_shared<ui::View>(filterView_->frame());
    chosenView_->setBackgroundColor(ui::Color::clearColor());
    chosenView_->setHidden(true);
    filterView_->addSubview(chosenView_);

    categoryBtn_ = std::make_shared<ui::Button>(ui::Rect{900, 12, 104, 34});
    categoryBtn_->setBackgroundColor(ui::Color::clearColor());
    categoryBtn_->layer()->setBorderColor(palette::brandBlue());
    categoryBtn_->layer()->setBorderWidth(1);
    categoryBtn_->setTitleForState(std::string(kCategoryTitle), ui::ControlStateNormal);
    categoryBtn_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    categoryBtn_->setImageForState(ui::Image::imageNamed("search_more_unfold"), ui::ControlStateNormal);
    categoryBtn_->setImageEdgeInsets({0, 85, 0, 0});
    categoryBtn_->setTitleEdgeInsets({0, -20, 0, 0});
    // The button stays hidden until initFilterKeyArray has seen at least one filter value to
    // choose from.
    categoryBtn_->setHidden(true);
    filterView_->addSubview(categoryBtn_);

    // This frame holds only until the filter rows arrive; adjustMatrixViewHeight then sets the
    // final margins and height.
    matrixContent_ = ns::make<NQDropDownRefreshMatrixView>(ui::Rect{10, kTitleBarHeight, 1004, 595});
    matrixContent_->setBackgroundColor(ui::Color::clearColor());
    matrixContent_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    matrixContent_->setScrollEnabled(true);
    matrixContent_->setBounces(true);
    matrixContent_->setShowsVerticalScrollIndicator(false);
    addSubview(matrixContent_);
    // Lies above the grid's content, from -43 to -10, so it comes into view only when the grid is
    // pulled down past its top.
    refreshHeader_ =
        std::make_shared<ui::RefreshTableHeaderView>(ui::Rect{0, -43, matrixContent_->frame().size.width, 33});
    matrixContent_->addSubview(refreshHeader_);

    // Added after the grid so that the unfolded panel is drawn over it and not behind it.
    channelTypeView_ = std::make_shared<NQChannelTypeView>(ui::Rect{0, kTitleBarHeight, kWidth, 176});
    channelTypeView_->setBackgroundColor(ui::Color::rgb255(229, 229, 229));
    channelTypeView_->setHidden(true);
    addSubview(channelTypeView_);

    noDataView_ = std::make_shared<ui::View>(ui::Rect{0, 254.5, kWidth, 90});
    noDataView_->setBackgroundColor(ui::Color::clearColor());
    noDataView_->setHidden(true);
    auto label = std::make_shared<ui::Label>(ui::Rect{50, 12, 974, 24});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(24));
    label->setTextColor(palette::darkText());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(kNoDataText);
    noDataView_->addSubview(label);
    const double textWidth = label->sizeThatFits({974, 24}).width;
    // Puts the icon directly left of the centred text. With a text 374 wide, the text starts at 50
    // + 300 = 350 and the icon covers 300 to 350.
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{50 + (974 - textWidth) / 2 - 50, 0, 50, 50});
    icon->setImage(ui::Image::imageNamed("common_nodata_tips.png"));
    noDataView_->addSubview(icon);
    auto hint = std::make_shared<ui::Label>(ui::Rect{0, 50, kWidth, 20});
    hint->setBackgroundColor(ui::Color::clearColor());
    hint->setFont(ui::Font::systemFont(20));
    hint->setTextColor(palette::greyText());
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setText(kNoDataHint);
    noDataView_->addSubview(hint);
    addSubview(noDataView_);
}

// The grid, the refresh header and the panel belong to this view, so they get only weak references
// back to it; strong ones would keep the view alive for ever. The wiring waits for this hook
// because a weak reference to the view needs its shared owner, which does not exist yet in the
// constructor.
void NQSubchannelView::didMake() {
    categoryBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { sortBtnSelected(true); },
        ui::ControlEventTouchUpInside);
    matrixContent_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    matrixContent_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    matrixContent_->setRefreshDelegate(ns::weakSelf<NQDropDownRefreshViewDelegate>(this));
    refreshHeader_->setDelegate(ns::weakSelf<ui::RefreshTableHeaderDelegate>(this));
    channelTypeView_->setDelegate(ns::weakSelf<NQChannelTypeDelegate>(this));
}

NQSubchannelView::~NQSubchannelView() {
    // The delayed refresh is filed under this view's address, so it is withdrawn before that
    // address goes out of use.
    ns::RunLoop::main().cancelPerforms(this);
}

int NQSubchannelView::channel() const {
    return ns::intValue(currentCid_);
}

// The strip is found by its tag and not kept in a field. The result is null until refreshCateView
// has added the strip, so callers must test it.
std::shared_ptr<FlickTabView> NQSubchannelView::sortStrip() const {
    return std::dynamic_pointer_cast<FlickTabView>(filterView_->viewWithTag(kSortStripTag));
}

// --- Filter rows ---

void NQSubchannelView::requestTypeDataWithCompletion(std::function<void()> completion) {
    ImageCacheManager::cancleDownloaders();
    // Offline, the request goes on only when a filter answer is stored; otherwise the call ends
    // here and completion is not run.
    if (!NetworkReachability::connectedToNetwork() &&
        !NQDataModelEngine::isDataCachedAndDynamicValues(URLModule::kFilter, {})) {
        return;
    }
    auto done = [completion]() {
        if (completion) {
            completion();
        }
    };
    // The completion runs also when the view is gone.
    const std::function<void()> showOutOfNetwork = ns::guard(this, [this]() {
        if (auto owner = delegate()) {
            owner->showOutOfNetWork();
        }
    });
    auto failed = [showOutOfNetwork, done]() {
        showOutOfNetwork();
        done();
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kFilter, {},
        ns::guard(this,
                  [this, done, failed](const ns::Value& body, const OptionalText&) {
                      auto model = NQJSONModel::modelWithJSON<NQChannelFilterModel>(body);
                      // Stored before the null test, so an unreadable answer also clears the old
                      // model, and refreshFilterView then returns early.
                      channelFilterModel_ = model;
                      if (!model) {
                          failed();
                          return;
                      }
                      // Only the rows of this view's own channel are taken over. If no entry
                      // carries its cid, the choices stay as they were and the first page is still
                      // requested below.
                      for (const auto& entry : model->filter()) {
                          if (entry && entry->cid() && *entry->cid() == currentCid_) {
                              currentCidFilterArray_ = entry->filter();
                              initFilterKeyArray();
                          }
                      }
                      // The order matters: refreshFilterView gives the panel its rows and height,
                      // and the unfolding at the end pushes the grid down by exactly that height.
                      refreshFilterView();
                      done();
                      getCurrentPageData(0);
                      needUnfoldFilterView();
                  }),
        [] {}, failed, [failed](const std::optional<net::Error>&) { failed(); });
}

// Puts every choice back to its default, in the order of the rows, because channelTypeSelected and
// the preset filters look a choice up by its row number. The names stay empty, so the title bar
// shows nothing for a default.
void NQSubchannelView::initFilterKeyArray() {
    emptyFilter_ = true;
    filterKeyArray_.clear();
    for (const auto& row : currentCidFilterArray_) {
        if (!row) {
            continue;
        }
        if (!row->val().empty()) {
            emptyFilter_ = false;
        }
        // "0" is the starting id of an ordinary row and is sent as such; a sort row starts on the
        // id of its first value, since one order always has to be in force.
        OptionalText id = std::string("0");
        if (row->isSortRow() && !row->val().empty() && row->val().front()) {
            id = row->val().front()->id();
        }
        filterKeyArray_.push_back(selection(row->key(), id, std::string()));
    }
    // Without any value the bar shrinks to nothing and the grid gets the full 649 points; with
    // values the bar takes 54 and leaves 595. The frame must be set before adjustMatrixViewHeight,
    // which measures from it.
    filterView_->setFrame(emptyFilter_ ? ui::Rect{} : ui::Rect{0, 0, kWidth, kTitleBarHeight});
    categoryBtn_->setHidden(emptyFilter_);
    adjustMatrixViewHeight();
}

void NQSubchannelView::resetSortKey() {
    initFilterKeyArray();
    refreshFilterView();
    // Row 0 of section 0 must exist before the grid can be scrolled to it, hence the test of both
    // the data and the sections.
    if (!dataArray_.empty() && matrixContent_->numberOfSectionsInTableView(matrixContent_.get()) > 0) {
        matrixContent_->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    }
    // Makes the next first page jump to the top as well once its answer has been laid out.
    scrollToTop_ = true;
}

// Lays the grid out for a folded panel: from the bar's lower edge to the bottom of the view, with
// 15 points free on each side (15 + 994 + 15 = 1024). showChannelTypeView starts from this frame
// and moves it down.
void NQSubchannelView::adjustMatrixViewHeight() {
    const double bottom = filterView_->frame().origin.y + filterView_->frame().size.height;
    matrixContent_->setFrame({15, bottom, 994, kHeight - bottom});
}

void NQSubchannelView::refreshFilterView() {
    if (!NetworkReachability::connectedToNetwork() &&
        !NQDataModelEngine::isDataCachedAndDynamicValues(URLModule::kFilter, {})) {
        return;
    }
    // Before the first filter answer there are no rows to show, so the panel is left alone.
    if (!channelFilterModel_) {
        return;
    }
    // The rows go in before refreshCateView, which takes the panel's height from its line count.
    channelTypeView_->setFilterArray(currentCidFilterArray_);
    refreshCateView();
    channelTypeView_->setBackgroundColor(ui::Color::rgb255(229, 229, 229));
    channelTypeView_->resetAll();
}

void NQSubchannelView::refreshCateView() {
    // The panel hangs directly under the bar, so initFilterKeyArray must have settled the bar's
    // frame before this runs.
    const double bottom = filterView_->frame().origin.y + filterView_->frame().size.height;
    channelTypeView_->setFrame(
        {0, bottom, kWidth, NQChannelTypeView::kRowHeight * channelTypeView_->getLineCount() + 5});
    channelTypeView_->awakeFromNib();
    bool hasSortRow = false;
    for (const auto& row : currentCidFilterArray_) {
        hasSortRow = hasSortRow || (row && row->isSortRow());
    }
    // The strip is made once; later calls find it by its tag and keep it. The panel supplies its
    // tabs and is its delegate, so a tapped tab is reported to the panel and not to this view.
    if (hasSortRow && !sortStrip()) {
        auto strip = ns::make<FlickTabView>(ui::Rect{0, 5, 500, 44}, channelTypeView_->stripDataSource(),
                                            NQChannelTypeView::kTagValueBase, "", false);
        strip->setDelegate(std::dynamic_pointer_cast<FlickTabViewDelegate>(channelTypeView_));
        strip->leftCap()->setHidden(true);
        strip->rightCap()->setHidden(true);
        strip->setTag(kSortStripTag);
        filterView_->addSubview(strip);
        strip->updateSelectedTabIndex(0);
    }
}

// Takes a tap on a filter value: tagValue minus the base gives the row, index the position within
// it. Updates that row's choice, then loads the first page for the new set of choices.
void NQSubchannelView::channelTypeSelected(int tagValue, int index) {
    noDataView_->setHidden(true);
    matrixContent_->setFlagNoDataTips(true);
    const int r = tagValue - NQChannelTypeView::kTagValueBase;
    if (r < 0 || r >= static_cast<int>(currentCidFilterArray_.size())) {
        return;
    }
    const auto& row = currentCidFilterArray_[static_cast<std::size_t>(r)];
    if (!row) {
        return;
    }
    const bool sort = row->isSortRow();
    // In an ordinary row position 0 stands for no restriction and is not among the values, so the
    // values begin at 1; a sort row has no such extra entry. Position 3 is therefore val()[2] in
    // an ordinary row and val()[3] in a sort row.
    int v = sort ? index : index - 1;
    // Position 0 of an ordinary row gives -1 and is raised to 0, so that the first value can still
    // supply the key below; its id and name are not used.
    if (v < 0) {
        v = 0;
    }
    std::shared_ptr<NQFilterValueModel> value;
    if (v < static_cast<int>(row->val().size())) {
        value = row->val()[static_cast<std::size_t>(v)];
    }
    if (value && r < static_cast<int>(filterKeyArray_.size())) {
        auto& chosen = filterKeyArray_[static_cast<std::size_t>(r)];
        if (index > 0 || sort) {
            chosen->setId(value->id());
        } else {
            // An empty id makes filterPath leave the row out altogether, unlike the "0" of a fresh
            // choice, which is sent.
            chosen->setId(std::string());
        }
        // A value may carry a key of its own, which then takes the place of the row's key in the
        // request.
        chosen->setKey(blank(value->key()) ? row->key() : value->key());
        chosen->setName(index == 0 && !sort ? std::string() : text(value->name()));
    }
    // The scroll has to come before getCurrentPageData, which empties dataArray_ and would make
    // the test below fail.
    scrollToTop_ = true;
    if (!dataArray_.empty() && matrixContent_->numberOfSectionsInTableView(matrixContent_.get()) > 0) {
        matrixContent_->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    }
    refreshFliterTitleView();
    getCurrentPageData(0);
}

// Applies a ready set of filters in place of taps. It starts from the defaults, looks for each
// filter in each row, and then loads the first page once for all of them together.
void NQSubchannelView::refreshChannelDataWithFilterArrayFilterTitle(
    const std::vector<std::shared_ptr<FilterModel>>& filters, const std::string& /*title*/) {
    noDataView_->setHidden(true);
    matrixContent_->setFlagNoDataTips(true);
    std::vector<std::string> ids;
    for (const auto& p : filters) {
        if (p) {
            ids.push_back(text(p->id()));
        }
    }
    // Clears what was chosen before, so rows that the new filters do not mention fall back to
    // their defaults.
    resetSortKey();
    for (const auto& p : filters) {
        if (!p) {
            continue;
        }
        for (std::size_t j = 0; j < filterKeyArray_.size(); ++j) {
            // Asks the panel at which position of row j this id stands; a negative answer means
            // that the row does not have it.
            const int e = channelTypeView_->getIndexByKeyValueIDSection(text(p->id()), static_cast<int>(j));
            if (e < 0) {
                continue;
            }
            // The key "or" marks the sort order. Here only the strip is moved to the matching tab;
            // the choice itself is not written in this loop.
            if (text(p->key()) == "or") {
                if (auto strip = sortStrip()) {
                    strip->reloadData();
                    strip->updateSelectedTabIndex(e);
                }
                continue;
            }
            // Position 0 of a row is its default, which resetSortKey has already set.
            if (e == 0 || j >= currentCidFilterArray_.size()) {
                continue;
            }
            const auto& row = currentCidFilterArray_[j];
            // The same shift as in channelTypeSelected: position 2 is val()[1] in an ordinary row.
            const int vi = row->isSortRow() ? e : e - 1;
            if (vi < 0 || vi >= static_cast<int>(row->val().size())) {
                continue;
            }
            const auto& value = row->val()[static_cast<std::size_t>(vi)];
            auto& chosen = filterKeyArray_[j];
            // The same id can occur in several rows, so the key decides. It has to match either
            // the row's present key or the key of the value found, and in the second case the
            // choice takes over the value's key.
            if (text(chosen->key()) == text(p->key())) {
                chosen->setId(p->id());
                chosen->setName(value->name());
            } else if (value && text(p->key()) == text(value->key())) {
                chosen->setId(p->id());
                chosen->setName(value->name());
                chosen->setKey(value->key());
            }
        }
    }
    refreshFliterTitleView();
    getCurrentPageData(0);
    // Marks the ids in the panel. This must follow resetSortKey, whose refresh resets the whole
    // panel and would wipe the marks.
    channelTypeView_->refreshWithFilterkey(ids);
}

void NQSubchannelView::refreshFliterTitleView() {
    // Walks over a copy of the list, because removing a subview changes the original while the
    // loop runs.
    for (auto old : std::vector<std::shared_ptr<ui::View>>(chosenView_->subviews())) {
        old->removeFromSuperview();
    }
    // The labels are set from right to left, starting 30 points before the button, and the choices
    // are read backwards so that they appear in row order. With the button at 900 and widths of 60
    // and then 50, the last choice covers 810 to 870 and the one before it 760 to 810.
    double right = categoryBtn_->frame().origin.x - 30;
    bool first = true;
    for (auto it = filterKeyArray_.rbegin(); it != filterKeyArray_.rend(); ++it) {
        const auto& chosen = *it;
        // Defaults have no name and are not listed; the sort order is left out because the strip
        // already shows it.
        if (blank(chosen->name()) || text(chosen->key()) == "or") {
            continue;
        }
        auto label = std::make_shared<ui::Label>();
        label->setFont(ui::Font::systemFont(16));
        label->setText(*chosen->name());
        const double width = label->sizeThatFits({kWidth, 20}).width + 10;
        label->setFrame({right - width, (kTitleBarHeight - 20) / 2, width, 20});
        label->setTextColor(palette::brandBlue());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clearColor());
        // The line sits on the label's right edge and parts it from the label placed just before.
        // The first label has no neighbour on that side and gets none.
        if (!first) {
            auto line = std::make_shared<ui::View>(ui::Rect{width - 0.5, 1, 0.5, 18});
            line->setBackgroundColor(palette::greyText());
            label->addSubview(line);
        }
        chosenView_->addSubview(label);
        right -= width;
        first = false;
    }
    chosenView_->setHidden(chosenView_->subviews().empty());
}

// --- The panel ---

bool NQSubchannelView::needUnfoldFilterView() {
    // Returns true only when this call unfolds the panel; an open panel or a channel without
    // values leaves everything as it is.
    if (categoryBtn_->isSelected() || !hasFilterValues()) {
        return false;
    }
    sortBtnSelected(false);
    return true;
}

// The button's selected flag is the one record of whether the panel is open. It is flipped before
// the animation starts, because the animation's end reads it to learn which state is wanted by
// then.
void NQSubchannelView::sortBtnSelected(bool animated) {
    categoryBtn_->setSelected(!categoryBtn_->isSelected());
    if (categoryBtn_->isSelected()) {
        showChannelTypeView(animated);
    } else {
        hideChannelTypeView(animated);
    }
}

void NQSubchannelView::showChannelTypeView(bool animated) {
    // The height is read before any transform is set, as a squeezed view would report a squeezed
    // frame. The grid's top drops by it and its height shrinks by it, so the lower edge stays put:
    // with a panel of 181, a grid at 54 and 595 high becomes 235 and 414, ending at 649 both
    // times.
    const double shift = channelTypeView_->frame().size.height;
    ui::Rect grid = matrixContent_->frame();
    grid.origin.y += shift;
    grid.size.height -= shift;
    auto arrow = categoryBtn_->imageView();
    const auto turned = ui::AffineTransform::rotation(std::numbers::pi);
    if (!animated) {
        matrixContent_->setFrame(grid);
        channelTypeView_->setHidden(false);
        ui::View::animate(kArrowDuration, [arrow, turned]() { arrow ? arrow->setTransform(turned) : void(); });
        return;
    }
    // Scaling works around the panel's middle, so the flattened panel is also moved up by 22
    // points a line, 66 for three lines. It then seems to roll out from the bar.
    const double squeeze = 22.0 * channelTypeView_->getLineCount();
    channelTypeView_->setTransform(ui::AffineTransform::translation(0, -squeeze).scaled(1, 0.01));
    channelTypeView_->setHidden(false);
    ui::View::animate(
        kPanelDuration,
        [this, grid, arrow, turned]() {
            channelTypeView_->setTransform(ui::AffineTransform::identity());
            matrixContent_->setFrame(grid);
            if (arrow) {
                arrow->setTransform(turned);
            }
        },
        ns::guard(this, [this](bool) {
            // The button may have been tapped again while the panel was opening. The panel is then
            // put away here and the grid returns to its folded layout.
            if (categoryBtn_->isSelected()) {
                return;
            }
            channelTypeView_->setHidden(true);
            adjustMatrixViewHeight();
        }));
}

void NQSubchannelView::hideChannelTypeView(bool animated) {
    auto arrow = categoryBtn_->imageView();
    if (!animated) {
        adjustMatrixViewHeight();
        channelTypeView_->setHidden(true);
        ui::View::animate(kArrowDuration,
                          [arrow]() { arrow ? arrow->setTransform(ui::AffineTransform::identity()) : void(); });
        return;
    }
    const double squeeze = 22.0 * channelTypeView_->getLineCount();
    ui::View::animate(
        kPanelDuration,
        [this, squeeze, arrow]() {
            channelTypeView_->setTransform(ui::AffineTransform::translation(0, -squeeze).scaled(1, 0.01));
            adjustMatrixViewHeight();
            // Turns the arrow back only if the panel is still meant to be closed.
            if (arrow && !categoryBtn_->isSelected()) {
                arrow->setTransform(ui::AffineTransform::identity());
            }
        },
        ns::guard(this, [this](bool) {
            // The transform is taken off again so that the next unfolding can measure the panel's
            // real height. Visibility follows the button, so a panel reopened in the meantime
            // stays on screen.
            channelTypeView_->setTransform(ui::AffineTransform::identity());
            channelTypeView_->setHidden(!categoryBtn_->isSelected());
        }));
}

// --- Pages ---

std::string NQSubchannelView::filterPath() const {
    std::string path;
    // Joins the choices as key/id pairs: a with 3, b with an empty id and or with 1 give
    // "a/3/or/1". A pair lacking either half is skipped whole, since a lone key would shift all
    // that follows. Absent texts count as empty here, which is why both can be dereferenced below.
    for (const auto& chosen : filterKeyArray_) {
        if (text(chosen->key()).empty() || text(chosen->id()).empty()) {
            continue;
        }
        if (!path.empty()) {
            path += "/";
        }
        path += *chosen->key() + "/" + *chosen->id();
    }
    return path;
}

std::string NQSubchannelView::ptValue() const {
    const int id = channel();
    if (id == 1000) {
        return "141003";
    }
    if (id == 1) {
        return "";
    }
    return "-141003";
}

// Status 0 starts over with the first page, status 1 fetches the next one. requestPage reads the
// status back from pageStatus_, so it is stored before anything else.
void NQSubchannelView::getCurrentPageData(int status) {
    pageStatus_ = status;
    if (status == 1 && !NetworkReachability::connectedToNetwork()) {
        // Nothing is sent: the grid may ask again once the network is back. It marks itself loading after
        // asking, so it is told on the next turn of the loop.
        ns::dispatchAsyncMain(
            ns::guard(this, [this] { matrixContent_->refreshMatrixViewDidEndDecelerating(matrixContent_.get()); }));
        return;
    }
    // The data is emptied without reloading the grid, which goes on showing the old tiles for a
    // while. Scrolling is locked meanwhile, and a tap on an old tile finds no item in dataArray_
    // and does nothing. doAferGetSubchannelData unlocks the scrolling.
    if (status == 0) {
        startNumber_ = 0;
        dataArray_.clear();
        matrixContent_->setScrollEnabled(false);
    }
    ImageCacheManager::cancleDownloaders();
    // From here on 3 means that answers are read as videos and 1 that they are read as albums;
    // doAferGetSubchannelData relies on it.
    if (videoSource_ != 40) {
        videoSource_ = isAlbum_ ? 1 : 3;
    }
    requestPage();
}

void NQSubchannelView::requestPage() {
    const int module = isAlbum_ ? URLModule::kAlbumList : URLModule::kVideoList;
    // The page number counts from 1 and follows from the items already asked for: a start of 0
    // gives page 1, a start of two page sizes gives page 3.
    const NQDataModelEngine::DynamicValues values = {currentCid_, filterPath(), ptValue(),
                                                     std::to_string(startNumber_ / kPageSize + 1)};
    // Works from the last answer and is 0 before the first one, which makes the spinner appear
    // below.
    totalCount_ =
        channelListModel_ ? countOf(isAlbum_ ? channelListModel_->album_count() : channelListModel_->video_count()) : 0;
    const bool firstPage = pageStatus_ == 0;
    // A first page is a new selection: it is always sent, and answers still on their way for the old one are
    // dropped. Only a next page waits for the request that runs.
    if (firstPage) {
        ++selection_;
    }
    if (NetworkReachability::connectedToNetwork()) {
        // A further page loads without the spinner, as there are already tiles to look at.
        if (totalCount_ < 1 || firstPage) {
            addLoading();
        }
        if (requesting_ && !firstPage) {
            if (!matrixContent_->isHidden()) {
                matrixContent_->setScrollEnabled(true);
            }
            return;
        }
        requesting_ = true;
        // Answers of an older selection are dropped.
        const int selection = selection_;
        NQDataModelEngine::refreshTaskWithUrlModule(
            module, values, startNumber_ == 0, "GET", ns::Value(),
            ns::guard(this,
                      [this, selection, firstPage](const ns::Value& body, const OptionalText&) {
                          if (selection_ == selection) {
                              onPageAnswer(NQJSONModel::modelWithJSON<NQChannelListModel>(body), firstPage);
                          }
                      }),
            {},
            ns::guard(this,
                      [this, selection]() {
                          if (selection_ != selection) {
                              return;
                          }
                          // Passing null does only the clean-up. It must run first, because it
                          // also sets the no-data flag to true, which the lines after it turn to
                          // false.
                          doAferGetSubchannelData(nullptr);
                          matrixContent_->setHidden(true);
                          noDataView_->setHidden(false);
                          matrixContent_->setFlagNoDataTips(false);
                      }),
            {}, ns::guard(this, [this, selection](const std::optional<net::Error>&) {
                if (selection_ != selection) {
                    return;
                }
                // Here too the clean-up comes first; the owner then shows its offline notice, so
                // the no-data notice is kept hidden.
                doAferGetSubchannelData(nullptr);
                matrixContent_->setHidden(true);
                if (auto owner = delegate()) {
                    owner->showOutOfNetWork();
                }
                noDataView_->setHidden(true);
                matrixContent_->setFlagNoDataTips(true);
            }));
        return;
    }
    // Offline, the answer stored under this same address stands in for the request and is handled
    // at once, within this call. getCurrentPageData has normally turned next pages away by then,
    // so this mostly serves first pages.
    const std::string url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(module, values);
    if (auto stored = NQDataModelEngine::getLocalDataBody(url)) {
        if (totalCount_ < 1 || firstPage) {
            addLoading();
        }
        if (requesting_ && !firstPage) {
            return;
        }
        requesting_ = true;
        onPageAnswer(NQJSONModel::modelWithJSON<NQChannelListModel>(*stored), firstPage);
        return;
    }
    requesting_ = false; // what may still run answers an older selection
    removeLoading();
    matrixContent_->setHidden(true);
    if (auto owner = delegate()) {
        owner->showOutOfNetWork();
    }
}

void NQSubchannelView::onPageAnswer(const std::shared_ptr<NQChannelListModel>& model, bool firstPage) {
    // The model is null when the body could not be read; doAferGetSubchannelData then treats it
    // like a failed request.
    channelListModel_ = model;
    if (firstPage) {
        // A first page answered again (stored, then fresh and different) replaces what it showed.
        dataArray_.clear();
        // The first answer has already moved the start on by one page. Without this reset a second
        // answer would move it again, and the next request would skip page 2.
        startNumber_ = 0;
    }
    doAferGetSubchannelData(model);
}

// The common end of every page load, good or bad: it releases the request flag, spinner and scroll
// lock, then shows the result. Null means that nothing usable arrived.
void NQSubchannelView::doAferGetSubchannelData(const std::shared_ptr<NQChannelListModel>& added) {
    const bool videos = videoSource_ == 3;
    if (channelListModel_) {
        totalCount_ = countOf(videos ? channelListModel_->video_count() : channelListModel_->album_count());
    }
    if (added) {
        const auto& list = videos ? added->video_list() : added->album_list();
        if (list) {
            for (const auto& item : *list) {
                // Null entries are dropped here, so the grid and the tap handling can dereference
                // what they find in dataArray_ without a test.
                if (item) {
                    dataArray_.push_back(item);
                }
            }
        }
    }
    requesting_ = false;
    removeLoading();
    matrixContent_->setScrollEnabled(true);
    matrixContent_->setFlagNoDataTips(true);
    matrixContent_->setTipsNoData("还没找到任何视频");
    matrixContent_->setSubTipsNoData("建议您减少一些筛选条件试试");
    // The view uncovers itself only if the owner has this subchannel selected, so a late answer
    // cannot bring a view in the background to the front.
    if (auto owner = delegate(); owner && owner->isSelectSubchannel()) {
        setHidden(false);
    }
    // Null leaves the choice of notice to the caller, while an answer with no items at all brings
    // up the no-data view. An empty further page passes this test, since earlier items are still
    // there. Neither exit moves startNumber_ on, so the same page can be asked for again.
    if (!added || dataArray_.empty()) {
        if (!added) {
            matrixContent_->refreshMatrixViewDidEndDecelerating(matrixContent_.get());
            return;
        }
        showNoData();
        matrixContent_->refreshMatrixViewDidEndDecelerating(matrixContent_.get());
        return;
    }
    matrixContent_->setHidden(false);
    noDataView_->setHidden(true);
    matrixContent_->reloadData();
    matrixContent_->refreshMatrixViewDidEndDecelerating(matrixContent_.get());
    refreshFliterTitleView();
    // startNumber_ is still 0 only for a first page, so it may be moved on only after this test.
    if (startNumber_ == 0 && scrollToTop_ && matrixContent_->numberOfSectionsInTableView(matrixContent_.get()) > 0) {
        matrixContent_->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    }
    // Grows by a full page whatever number of items came, which keeps the page number in
    // requestPage whole.
    startNumber_ += kPageSize;
}

void NQSubchannelView::showNoData() {
    matrixContent_->setHidden(true);
    noDataView_->setHidden(false);
    matrixContent_->setFlagNoDataTips(false);
}

// Tells whether another page is left; a total below one full page never needs one. If kPageSize
// were 20, a total of 45 would give true at a start of 40 and false at 60.
bool NQSubchannelView::isNeedRefresh() {
    return startNumber_ < totalCount_ && totalCount_ > kPageSize - 1;
}

void NQSubchannelView::DropDownRefreshViewLoadData() {
    // The new tiles are added below the old ones, so the grid must keep its position when they
    // arrive.
    scrollToTop_ = false;
    getCurrentPageData(1);
}

void NQSubchannelView::addLoading() {
    // One spinner serves overlapping loads; it is made anew only after removeLoading has let the
    // last one go.
    if (!loading_) {
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
        spinner->setCenter({512, 292.5});
        spinner->setTag(kLoadingTag);
        spinner->startAnimating();
        loading_ = spinner;
    }
    // Takes away any other view with the loading tag, one at a time, until the search finds this
    // spinner or nothing.
    while (auto other = viewWithTag(kLoadingTag)) {
        if (other == loading_) {
            break;
        }
        other->removeFromSuperview();
    }
    addSubview(loading_);
}

void NQSubchannelView::removeLoading() {
    if (!loading_) {
        return;
    }
    // The cast holds because addLoading is where loading_ gets its value, and it puts in nothing
    // but this type.
    std::static_pointer_cast<ui::ActivityIndicatorView>(loading_)->stopAnimating();
    loading_->removeFromSuperview();
    loading_.reset();
}

// --- Grid ---

int NQSubchannelView::numberOfSectionsInMatrixView(NQMatrixViewEx* /*matrixView*/) {
    // A section is one line of tiles, rounded up: with six columns, 14 items give (14 + 5) / 6 = 3
    // sections, and no items give 0.
    return static_cast<int>((dataArray_.size() + kColumns - 1) / kColumns);
}

int NQSubchannelView::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) {
    const int n = static_cast<int>(dataArray_.size());
    // Only the last line can be short: 14 items in six columns leave 2 there, while 12 items fill
    // both of their lines.
    if (section == numberOfSectionsInMatrixView(matrixView) - 1 && n % kColumns != 0) {
        return n % kColumns;
    }
    return kColumns;
}

std::shared_ptr<ui::TableViewCell>
NQSubchannelView::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                   ui::TableView* sectionTable, ns::IndexPath path) {
    auto cell = catalogue::emptyPosterCell(sectionTable, kCellIdentifier);
    // The row counts across a line and the section counts the lines, so with six columns section
    // 2, row 1 is item 13. An index past the data, possible after a reset has emptied it, gets the
    // bare cell.
    const int index = path.row + kColumns * path.section;
    if (index < 0 || index >= static_cast<int>(dataArray_.size())) {
        return cell;
    }
    const NQChannelAlbumListModel& item = *dataArray_[static_cast<std::size_t>(index)];
    auto tile = catalogue::makePosterTile(matrixView->frame().size.width / kColumns, text(item.name()), kTileTag);
    const auto& image = tile->imageView();
    image->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
    // The image remembers its place, from which NQImageViewTouchEnd works out the item that was
    // touched.
    image->setIndexPath(path);
    const int id = channel();
    // The channel number decides the captions: some channels get two title lines, 2, 5 and 11 show
    // update information, and 9 names the actor where the others have the subname.
    const bool twoLines = id == 3 || id == 4 || id == 20 || id == 22 || id == 23 || id == 1004;
    if (!twoLines && (id == 2 || id == 5 || id == 11)) {
        tile->setNumberOfPeriods(item.getUpdateInfoWithCid(id));
    }
    catalogue::layPosterTitles(*tile, twoLines, id == 9 ? text(item.actor()) : text(item.subname()));
    catalogue::finishPosterTile(*tile, text(item.getIcon()), item.pay());
    cell->contentView()->addSubview(tile);
    return cell;
}

double NQSubchannelView::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    return matrixView->frame().size.width / kColumns;
}

double NQSubchannelView::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) {
    return kCellHeight;
}

void NQSubchannelView::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath path) {
    dealWithTableSelect(path.row + kColumns * path.section);
}

// A touch on the picture comes in here and a touch on the cell through the grid's delegate; both
// reach dealWithTableSelect with the same index formula, which must also agree with the one that
// built the tiles.
void NQSubchannelView::NQImageViewTouchEnd(NQImageView* view) {
    dealWithTableSelect(view->indexPath().row + kColumns * view->indexPath().section);
}

void NQSubchannelView::dealWithTableSelect(int index) {
    if (index < 0 || index >= static_cast<int>(dataArray_.size())) {
        return;
    }
    const NQChannelAlbumListModel& item = *dataArray_[static_cast<std::size_t>(index)];
    const std::string aid = text(item.aid());
    const std::string vid = text(item.vid());
    // An item without a vid is opened as type "1", one with a vid as type "3"; only the album
    // branch below uses this.
    const std::string type = blank(item.vid()) ? "1" : "3";
    if (isAlbum_) {
        ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
            type == "3" ? 2 : 1, item.jump(), aid, type, text(item.name()), "", "", kPlayFromList);
        return;
    }
    ViewControllerNavManager::enterMoviePlayWithPidWithVid(aid, vid);
}

void NQSubchannelView::scrollViewDidScroll(ui::ScrollView* scrollView) {
    // Other scroll views may report here too, and their offsets say nothing about the grid.
    if (scrollView != matrixContent_.get()) {
        return;
    }
    matrixContent_->refreshMatrixViewDidScroll(scrollView);
    // The header needs to follow only while the grid is pulled down beyond its top, where the
    // offset is negative.
    if (scrollView->contentOffset().y < 0) {
        refreshHeader_->refreshScrollViewDidScroll(scrollView);
    }
}

void NQSubchannelView::scrollViewWillBeginDragging(ui::ScrollView* scrollView) {
    // Dragging the grid folds the open panel, which gives the tiles the whole height again.
    if (scrollView == matrixContent_.get() && categoryBtn_->isSelected()) {
        sortBtnSelected(true);
    }
}

void NQSubchannelView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool /*decelerate*/) {
    if (scrollView == matrixContent_.get() && scrollView->contentOffset().y < 0) {
        refreshHeader_->refreshScrollViewDidEndDragging(scrollView);
    }
}

void NQSubchannelView::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView* /*view*/) {
    // The header is told that loading has finished as soon as the request has been started, not
    // when its answer comes; the spinner shows the wait from then on. Offline nothing is
    // requested, but the header must still be told, or it would stay open.
    ns::RunLoop::main().performAfter(kRefreshDelay, ns::PerformKey{this, "refresh", ""}, ns::guard(this, [this]() {
                                         if (NetworkReachability::connectedToNetwork()) {
                                             getCurrentPageData(0);
                                         }
                                         refreshHeader_->refreshScrollViewDataSourceDidFinishLoading(
                                             matrixContent_.get());
                                     }));
}

std::optional<ns::Date> NQSubchannelView::refreshTableHeaderDataSourceLastUpdated(ui::RefreshTableHeaderView*) {
    // No time of the last load is kept, so the header is given the present moment whenever it
    // asks.
    return ns::Date::now();
}
