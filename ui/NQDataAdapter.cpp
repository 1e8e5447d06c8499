/*
 * Drives a table view from either a static or a paged data source and leaves the making of item
 * cells to a template. The factories run initParams on an adapter a shared_ptr already owns,
 * because the template gets a weak reference back to it. In grid mode the template is wrapped in a
 * row template and counts and items come from the grouped data, so one table row stands for one
 * group. Other sections than the main body show a fixed view in a single row. Taps and template
 * commands go to the delegate, and reaching the end of a paged list asks for the next page.
 */
#include "ui/NQDataAdapter.h"

#include "Utility/Layout/LayoutTools.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Color.h"
#include "ui/NQGridViewRowTemplate.h"

#include <cmath>
#include <numbers>

std::shared_ptr<NQDataAdapter> NQDataAdapter::makeWithStaticData(std::shared_ptr<NQItemTemplateBase> itemTemplate,
                                                                 std::shared_ptr<NQStaticDataSource> staticData,
                                                                 std::weak_ptr<NQDataAdapterDelegate> delegate,
                                                                 ui::Size cellSize, std::string cellIdentifiers) {
    auto adapter = std::make_shared<NQDataAdapter>();
    adapter->initParams(std::move(itemTemplate), std::move(staticData), nullptr, cellSize, std::move(cellIdentifiers),
                        kLoadStatic, std::move(delegate));
    return adapter;
}

std::shared_ptr<NQDataAdapter> NQDataAdapter::makeWithDynamicData(std::shared_ptr<NQItemTemplateBase> itemTemplate,
                                                                  std::shared_ptr<NQDynamicDataSource> dynamicData,
                                                                  std::weak_ptr<NQDataAdapterDelegate> delegate,
                                                                  ui::Size cellSize, std::string cellIdentifiers) {
    auto adapter = std::make_shared<NQDataAdapter>();
    adapter->initParams(std::move(itemTemplate), nullptr, std::move(dynamicData), cellSize, std::move(cellIdentifiers),
                        kLoadPaged, std::move(delegate));
    return adapter;
}

void NQDataAdapter::initParams(std::shared_ptr<NQItemTemplateBase> itemTemplate,
                               std::shared_ptr<NQStaticDataSource> staticData,
                               std::shared_ptr<NQDynamicDataSource> dynamicData, ui::Size cellSize,
                               std::string cellIdentifiers, int loadDataMode,
                               std::weak_ptr<NQDataAdapterDelegate> delegate) {
    itemTemplate_ = std::move(itemTemplate);
    staticData_ = std::move(staticData);
    dynamicData_ = std::move(dynamicData);
    cellSize_ = cellSize;
    cellIdentifiers_ = std::move(cellIdentifiers);
    loadDataMode_ = loadDataMode;
    delegate_ = std::move(delegate);
    isGridViewAdapter_ = false;
    refreshFlag_ = true;
    if (itemTemplate_) {
        itemTemplate_->setCellIdentifiers(cellIdentifiers_);
        itemTemplate_->setAdapterDelegate(ns::weakSelf(this));
    }
    sectionInfos_ = {std::make_shared<NQSectionInfo>(nullptr, ui::Size{}, layout_margin{})};
}

void NQDataAdapter::setSectionInfos(std::vector<std::shared_ptr<NQSectionInfo>> sectionInfos) {
    sectionInfos_ = std::move(sectionInfos);
    if (auto v = view()) {
        v->reloadData();
    }
}

void NQDataAdapter::setOrientation(int orientation) {
    orientation_ = orientation;
    if (itemTemplate_) {
        itemTemplate_->setOrientation(orientation);
    }
}

void NQDataAdapter::setIsGridViewAdapter(bool isGridViewAdapter) {
    isGridViewAdapter_ = isGridViewAdapter;
    if (isGridViewAdapter) {
        wrapTemplate();
    }
}

void NQDataAdapter::wrapTemplate() {
    if (!itemTemplate_) {
        return;
    }
    // The row template takes the item template inside it and replaces it in itemTemplate_. It is
    // given the plain identifier for the items and gets the suffixed one itself: "item" gives
    // "item_row", the name tableViewCellForRowAtIndexPath dequeues by, so the two have to stay in
    // step.
    auto row = std::make_shared<NQGridViewRowTemplate>(itemTemplate_, cellSize_, cellIdentifiers_);
    row->setCellIdentifiers(cellIdentifiers_ + "_row");
    row->setOrientation(orientation_);
    row->setAdapterDelegate(ns::weakSelf(this));
    row->setRowMargin(gridViewRowMargin_);
    itemTemplate_ = std::move(row);
}

void NQDataAdapter::setItemTemplate(std::shared_ptr<NQItemTemplateBase> itemTemplate) {
    itemTemplate_ = std::move(itemTemplate);
    if (!itemTemplate_) {
        return;
    }
    // After wrapping, itemTemplate_ is the row template, so the calls below reach it and not the
    // template passed in.
    if (isGridViewAdapter_) {
        wrapTemplate();
    } else {
        itemTemplate_->setCellIdentifiers(cellIdentifiers_);
    }
    itemTemplate_->setOrientation(orientation_);
    itemTemplate_->setAdapterDelegate(ns::weakSelf(this));
}

void NQDataAdapter::setGridViewRowMargin(layout_margin margin) {
    gridViewRowMargin_ = margin;
    // In a plain list the cast gives null; the margin is kept, and wrapTemplate hands it over
    // later.
    if (auto row = std::dynamic_pointer_cast<NQGridViewRowTemplate>(itemTemplate_)) {
        row->setRowMargin(margin);
    }
}

// Sets whichever source exists. Rows in grid mode are groups, so this can change the row count,
// and the table isn't reloaded here.
void NQDataAdapter::setGroupSize(int groupSize) {
    if (staticData_) {
        staticData_->setGroupSize(groupSize);
    }
    if (dynamicData_) {
        dynamicData_->setGroupSize(groupSize);
    }
}

// Counts the main body's table rows, which are not always items: four items held as two groups
// give 2 in grid mode and 4 in a list. A missing source counts as 0.
int NQDataAdapter::itemCount() const {
    if (loadDataMode_ != kLoadStatic) {
        if (!dynamicData_) {
            return 0;
        }
        return int(isGridViewAdapter_ ? dynamicData_->getGroupData().size() : dynamicData_->getData().size());
    }
    if (!staticData_) {
        return 0;
    }
    return int(isGridViewAdapter_ ? staticData_->getGroupData().size() : staticData_->getData().size());
}

ns::Value NQDataAdapter::itemAt(int row) const {
    // This also guards the pointers below: without a source itemCount is 0, so every row is turned
    // away before the source is read.
    if (row < 0 || row >= itemCount()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(row);
    const NQStaticDataSource::Items* items = nullptr;
    const NQStaticDataSource::Groups* groups = nullptr;
    if (loadDataMode_ != kLoadStatic) {
        items = &dynamicData_->getData();
        groups = &dynamicData_->getGroupData();
    } else {
        items = &staticData_->getData();
        groups = &staticData_->getGroupData();
    }
    return isGridViewAdapter_ ? ns::Value::arrayOf((*groups)[index]) : (*items)[index];
}

ns::Value NQDataAdapter::getCurrentData() const {
    ns::Value::Items rows;
    const int count = itemCount();
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows.push_back(itemAt(i));
    }
    return ns::Value::arrayOf(std::move(rows));
}

bool NQDataAdapter::noData() const {
    return itemCount() == 0;
}

void NQDataAdapter::clearData() {
    // Stops scrollViewDidScroll while the list empties: with hardly any content left, any offset
    // would count as the end and ask for a page in the middle of the clearing.
    refreshFlag_ = false;
    if (dynamicData_) {
        dynamicData_->clear();
    }
    if (staticData_) {
        staticData_->clear();
    }
    if (auto v = view()) {
        v->reloadData();
    }
    refreshFlag_ = true;
}

// The template's sender is replaced by the adapter's own view, so the delegate sees the same
// sender whichever cell sent the command.
void NQDataAdapter::senderCmdDataArg(ui::View* /*sender*/, int cmd, const ns::Value& data, const ns::Value& arg) {
    if (auto d = delegate()) {
        auto v = view();
        d->senderCmdDataArg(v.get(), cmd, data, arg);
    }
}

// Null for an index out of range and for an empty entry, so one check covers both. The pointer
// leads into sectionInfos_ and holds only until that list changes.
const std::shared_ptr<NQSectionInfo>* NQDataAdapter::section(int index) const {
    if (index < 0 || index >= int(sectionInfos_.size()) || !sectionInfos_[std::size_t(index)]) {
        return nullptr;
    }
    return &sectionInfos_[std::size_t(index)];
}

int NQDataAdapter::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    return int(sectionInfos_.size());
}

int NQDataAdapter::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int sectionIndex) {
    auto info = section(sectionIndex);
    if (!info) {
        return 0;
    }
    return (*info)->isMainBody() ? itemCount() : 1;
}

std::shared_ptr<ui::TableViewCell> NQDataAdapter::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                 ns::IndexPath path) {
    auto info = section(path.section);
    if (info && (*info)->isMainBody()) {
        const std::string identifier = isGridViewAdapter_ ? cellIdentifiers_ + "_row" : cellIdentifiers_;
        // A grid row cell spans the table and holds the inner list with its margins.
        const ui::Size size = isGridViewAdapter_
                                  ? ui::Size{tableView->frame().size.width,
                                             cellSize_.height + gridViewRowMargin_.top + gridViewRowMargin_.bottom}
                                  : cellSize_;
        auto reused = tableView->dequeueReusableCellWithIdentifier(identifier);
        std::shared_ptr<ui::TableViewCell> cell;
        // The template gets the reused cell, or null if there is none, and returns the cell to
        // show. If it returns nothing a plain cell stands in, as a table view must be given one.
        if (itemTemplate_) {
            cell = itemTemplate_->getItemWithOldItemDataCellPaddingCellSize(reused, itemAt(path.row),
                                                                            (*info)->rowMargin(), size);
        }
        return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    }

    // Each section has its own identifier, such as section_2, so a reused cell already holds the
    // view it was made with and goes back as it is.
    const std::string identifier = "section_" + std::to_string(path.section);
    if (auto reused = tableView->dequeueReusableCellWithIdentifier(identifier)) {
        return reused;
    }
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(ui::Color::clearColor());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (!info) {
        return cell;
    }
    const auto& body = (*info)->sectionBody();
    const layout_margin m = (*info)->bodyMargin();
    const ui::Size bodySize = (*info)->bodySize();
    const auto& content = cell->contentView();
    // The content takes the body plus its margins: a 300 by 50 body with margins of 10 all round
    // needs 320 by 70.
    content->setFrame(ui::Rect(0, 0, m.left + bodySize.width + m.right, m.top + bodySize.height + m.bottom));
    if (body) {
        content->addSubview(body);
        const layout_property place =
            layout_property_make(float(bodySize.width), float(bodySize.height), 0, 0, m.left, m.top, m.right, m.bottom);
        LayoutTools::viewLayoutProperty(body, &place);
    }
    return cell;
}

double NQDataAdapter::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath path) {
    auto info = section(path.section);
    if (!info) {
        return 0;
    }
    double height = 0;
    if ((*info)->isMainBody()) {
        // A turned list runs sideways on screen, so its row height is the cell's width: a 100 by
        // 60 cell gives 60 upright and 100 turned. Fractions are cut below, 60.5 to 60.
        height = vertical() ? cellSize_.height : cellSize_.width;
    } else {
        const layout_margin m = (*info)->bodyMargin();
        const ui::Size s = (*info)->bodySize();
        height = vertical() ? m.top + s.height + m.bottom : m.left + s.width + m.right;
    }
    return std::trunc(height);
}

double NQDataAdapter::tableViewHeightForHeaderInSection(ui::TableView* /*tableView*/, int sectionIndex) {
    auto info = section(sectionIndex);
    if (!info) {
        return 0;
    }
    const ui::Size s = (*info)->headerSize();
    return vertical() ? s.height : s.width;
}

std::shared_ptr<ui::View> NQDataAdapter::tableViewViewForHeaderInSection(ui::TableView* /*tableView*/,
                                                                         int sectionIndex) {
    auto info = section(sectionIndex);
    if (!info) {
        return nullptr;
    }
    const auto& header = (*info)->sectionHeader();
    // Turns the header a quarter so that it stands upright in the turned list. The transform is
    // set, not added to, so asking again leaves the same turn.
    if (header && !vertical()) {
        header->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    }
    return header;
}

double NQDataAdapter::tableViewHeightForFooterInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return 0;
}

std::shared_ptr<ui::View> NQDataAdapter::tableViewViewForFooterInSection(ui::TableView* /*tableView*/,
                                                                         int /*section*/) {
    return nullptr;
}

void NQDataAdapter::tableViewDidSelectRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath path) {
    // Grid rows are not items: the taps come from the inner lists.
    if (isGridViewAdapter_) {
        return;
    }
    auto info = section(path.section);
    auto d = delegate();
    // Only items are reported; a tap on a fixed section view ends here. Row 4 sends the fifth item
    // as the data and 4 as the argument.
    if (!d || !info || !(*info)->isMainBody()) {
        return;
    }
    auto v = view();
    d->senderCmdDataArg(v.get(), kCmdItemTapped, itemAt(path.row), ns::Value(path.row));
}

void NQDataAdapter::tableViewDidDeselectRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath /*path*/) {}

void NQDataAdapter::scrollViewDidScroll(ui::ScrollView* scrollView) {
    if (!refreshFlag_ || loadDataMode_ != kLoadPaged || !dynamicData_ || dynamicData_->isAllLoaded()) {
        return;
    }
    // The visible length along the list's own axis (a turned list's bounds, not its on-screen frame).
    if (scrollView->contentOffset().y + scrollView->bounds().size.height >= scrollView->contentSize().height) {
        // Offset 600 with 400 visible reaches the end of content 1000 high. This runs on each
        // scroll callback from there on, not once per page, and content shorter than the view
        // passes the test at offset 0.
        dynamicData_->beginGetNextPageData();
    }
}
