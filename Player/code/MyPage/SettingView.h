#pragma once

// SettingView: the settings item of the my page. Three switches over the settings store (the operator
// network, skipping opening and ending titles, push messages) and the cache row, whose button shows the size of
// the picture cache and the image downloader's disk cache and clears them (with the interface data cache) on a
// background thread behind the page's loading pop-up.
//
// Made with ns::make. Main thread only, but for the file work of the cleaning.

#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class Switch;
}

class SettingViewDelegate {
public:
    virtual ~SettingViewDelegate() = default;
    virtual void addLoading(int /*loadingType*/) {}
    virtual void removeLoading() {}
};

class SettingView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate, public ns::Object {
public:
    static constexpr const char* kOperatorNetText = "允许使用运营商网络";
    static constexpr const char* kSkipTitlesText = "自动跳过片头片尾";
    static constexpr const char* kPushText = "接收推送消息";
    static constexpr const char* kCleanCacheText = "清除缓存";
    static constexpr int kCacheClearedAlertId = 129;
    static constexpr int kCacheLoadingType = 2;

    explicit SettingView(const ui::Rect& frame);
    ~SettingView() override;
    std::string className() const override { return "SettingView"; }

    const std::shared_ptr<ui::TableView>& settingTableView() const { return settingTableView_; }
    std::shared_ptr<SettingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SettingViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The caches' size in mebibytes, "%0.2fM".
    static std::string getCleanCacheButtonTitle();
    void operatorNetChanged(ui::Switch& sender);
    void operatoMovieJumpValueChanged(ui::Switch& sender);
    void pushAction(ui::Switch& sender);
    void cleanCache();
    // The file work of the cleaning (any thread).
    static void cleanCacheInfo();
    void refreshData();
    void showTip(const std::string& text);

    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    double tableViewHeightForHeaderInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView* tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;

protected:
    void didMake() override;

private:
    std::shared_ptr<ui::TableView> settingTableView_;
    std::weak_ptr<SettingViewDelegate> delegate_;
};
