#pragma once

// The data source and delegate of a list or grid table: takes items from a static or a paged source, asks the
// item template for cells, reports taps to its delegate (command 0) and asks the paged source for the next page
// when the list is scrolled to its end. In grid mode every row is one group of the source, shown by a row
// template that wraps the item template (NQGridViewRowTemplate).
//
// Ownership: owns the template and the sources; the delegate and the served view are held weakly.
// Thread: main thread only; delegate calls happen inside table callbacks (touch dispatch, scrolling).

#include "platform/uikit/TableView.h"
#include "ui/NQDataAdapterDelegate.h"
#include "ui/NQDynamicDataSource.h"
#include "ui/NQItemTemplateBase.h"
#include "ui/NQSectionInfo.h"
#include "ui/NQStaticDataSource.h"

#include <memory>
#include <string>
#include <vector>

class NQDataAdapter : public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public NQDataAdapterDelegate,
                      public std::enable_shared_from_this<NQDataAdapter> {
public:
    static constexpr int kLoadStatic = 0;
    static constexpr int kLoadPaged = 1;

    // The template gets the reuse identifier and the adapter as its adapter delegate.
    static std::shared_ptr<NQDataAdapter> makeWithStaticData(std::shared_ptr<NQItemTemplateBase> itemTemplate,
                                                             std::shared_ptr<NQStaticDataSource> staticData,
                                                             std::weak_ptr<NQDataAdapterDelegate> delegate,
                                                             ui::Size cellSize, std::string cellIdentifiers);
    static std::shared_ptr<NQDataAdapter> makeWithDynamicData(std::shared_ptr<NQItemTemplateBase> itemTemplate,
                                                              std::shared_ptr<NQDynamicDataSource> dynamicData,
                                                              std::weak_ptr<NQDataAdapterDelegate> delegate,
                                                              ui::Size cellSize, std::string cellIdentifiers);

    // Replaces the sections (one item section without header to begin with) and reloads the view.
    void setSectionInfos(std::vector<std::shared_ptr<NQSectionInfo>> sectionInfos);
    const std::vector<std::shared_ptr<NQSectionInfo>>& sectionInfos() const { return sectionInfos_; }
    int orientation() const { return orientation_; }
    void setOrientation(int orientation);
    bool isGridViewAdapter() const { return isGridViewAdapter_; }
    // true wraps the template in a grid row template (again on every call).
    void setIsGridViewAdapter(bool isGridViewAdapter);
    const std::shared_ptr<NQItemTemplateBase>& getItemTemplate() const { return itemTemplate_; }
    void setItemTemplate(std::shared_ptr<NQItemTemplateBase> itemTemplate);
    layout_margin gridViewRowMargin() const { return gridViewRowMargin_; }
    void setGridViewRowMargin(layout_margin margin);
    void setGroupSize(int groupSize);
    std::shared_ptr<ui::TableView> view() const { return view_.lock(); }
    void setView(std::weak_ptr<ui::TableView> view) { view_ = std::move(view); }
    ui::Size cellSize() const { return cellSize_; }
    void setCellSize(ui::Size cellSize) { cellSize_ = cellSize; }
    const std::string& getCellIdentifiers() const { return cellIdentifiers_; }
    void setCellIdentifiers(std::string identifiers) { cellIdentifiers_ = std::move(identifiers); }
    std::shared_ptr<NQDataAdapterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQDataAdapterDelegate> delegate) { delegate_ = std::move(delegate); }
    int loadDataMode() const { return loadDataMode_; }
    const std::shared_ptr<NQStaticDataSource>& staticData() const { return staticData_; }
    const std::shared_ptr<NQDynamicDataSource>& dynamicData() const { return dynamicData_; }

    // What the table shows: the items, or in grid mode the rows (each an array of items).
    ns::Value getCurrentData() const;
    bool noData() const;
    // Empties the sources and reloads; the reload's scroll events ask for no page.
    void clearData();

    // From templates and inner adapters: passed on with the served view as sender.
    void senderCmdDataArg(ui::View* sender, int cmd, const ns::Value& data, const ns::Value& arg) override;

    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    double tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView* tableView, int section) override;
    double tableViewHeightForFooterInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    void tableViewDidDeselectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;

    // Use the make functions: the template needs the adapter as a shared object.
    NQDataAdapter() = default;

private:
    void initParams(std::shared_ptr<NQItemTemplateBase> itemTemplate, std::shared_ptr<NQStaticDataSource> staticData,
                    std::shared_ptr<NQDynamicDataSource> dynamicData, ui::Size cellSize, std::string cellIdentifiers,
                    int loadDataMode, std::weak_ptr<NQDataAdapterDelegate> delegate);
    void wrapTemplate();
    bool vertical() const { return orientation_ != 0; }
    // Rows of the item section and the item (or row of items) at one of them.
    int itemCount() const;
    ns::Value itemAt(int row) const;
    const std::shared_ptr<NQSectionInfo>* section(int index) const;

    std::shared_ptr<NQItemTemplateBase> itemTemplate_;
    std::shared_ptr<NQStaticDataSource> staticData_;
    std::shared_ptr<NQDynamicDataSource> dynamicData_;
    ui::Size cellSize_;
    std::weak_ptr<NQDataAdapterDelegate> delegate_;
    int orientation_ = 1;
    int loadDataMode_ = kLoadStatic;
    std::weak_ptr<ui::TableView> view_;
    bool isGridViewAdapter_ = false;
    std::string cellIdentifiers_;
    std::vector<std::shared_ptr<NQSectionInfo>> sectionInfos_;
    bool refreshFlag_ = true;
    layout_margin gridViewRowMargin_;
};
