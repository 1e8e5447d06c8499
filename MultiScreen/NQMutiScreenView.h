#pragma once

// NQMutiScreenView: the earlier form of the push to a television. It runs the multi-screen messages itself
// (loadbalance, init, device list, push, heartbeat), hands each television found to its delegate instead of
// asking the user, and carries a device list pop-up and a comment list of its own. No page opens it; its class
// operation is the multi-screen HTTP request that the push flow uses.
//
// Made with ns::make (it observes its request object and is its tables' data source). Holds its delegate weakly.
// Thread: main thread; link replies, HTTP answers and table callbacks arrive there.

#include "MultiScreen/MultiScreenData.h"
#include "MultiScreen/MultiScreenDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Subscription.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MovieDetailModel;

namespace ui {
class Button;
class Label;
class ScrollView;
} // namespace ui

class NQMutiScreenView : public ui::View,
                         public ns::Object,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::AlertViewDelegate {
public:
    static constexpr int kPushAlertTag = 101;
    static constexpr double kDeviceRowHeight = 36;

    // The multi-screen HTTP request: `path` (a query beginning "?") on the root of the multi-screen host, over a
    // client of its own. "POST" sends `parameters` as a form, any other method a GET with them in the query. The
    // completion gets an answer that is a JSON object or array; anything else, and a failed request, calls
    // `error` with none. Callbacks on the main run loop.
    static void getMutiScreenUrlPathParametersHttpMethodCompletionHandlerErrorHandler(
        const std::string& path, const ns::Value& parameters, const std::string& method,
        std::function<void(const ns::Value&)> completion, std::function<void(const ns::Value&)> error);

    // The album id is not kept.
    NQMutiScreenView(const ui::Rect& frame, const std::string& albumId);
    ~NQMutiScreenView() override;

    void setDelegate(std::weak_ptr<MultiScreenDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<MultiScreenDelegate> delegate() const { return delegate_.lock(); }

    // --- The link ---
    void loadBalanceWithVideoIdTitleStartTimeMovieDetailPushType(const std::string& videoId, const std::string& title,
                                                                 const std::string& startTime,
                                                                 const std::shared_ptr<MovieDetailModel>& detail,
                                                                 int pushType);
    void initMultiScreenSocketPort(const std::string& address, const std::string& port);
    void refreshDeviceList(const std::string& deviceId);
    void pushToAnotherDeviceFromToDeviceVideoIdTitleStartTimeAlbumId(
        const std::string& fromDeviceId, const std::string& toDeviceId, const std::string& videoId,
        const std::string& title, const std::string& startTime, const std::string& albumId);
    void sendHeartTime(const std::string& deviceId);
    void closeSocketLink();

    // --- The device list and the comment list ---
    void loadDeviceList();
    void removeDeviceList();
    void close();
    void refreshMultViewScreenView();

    // --- Tables and the push alert ---
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // --- State ---
    const std::shared_ptr<MultiScreenData>& dataMultiScreen() const { return dataMultiScreen_; }
    const std::string& serverIp() const { return serverIp_; }
    int serverPort() const { return serverPort_; }
    const std::string& deviceId() const { return deviceId_; }
    const std::string& toDeviceId() const { return toDeviceId_; }
    const std::string& toDeviceName() const { return toDeviceName_; }
    int pushType() const { return pushType_; }
    std::vector<ns::Value>& commentArray() { return commentArray_; }
    std::vector<ns::Value>& deviceArray() { return deviceArray_; }
    const std::shared_ptr<ui::View>& deviceListView() const { return deviceListView_; }
    const std::shared_ptr<ui::TableView>& deviceListTable() const { return deviceListTable_; }
    const std::shared_ptr<ui::TableView>& commentTableView() const { return commentTableView_; }
    const std::shared_ptr<ui::ScrollView>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::View>& viewInfo() const { return viewInfo_; }
    const std::shared_ptr<ui::View>& viewIntro() const { return viewIntro_; }

protected:
    void didMake() override;

private:
    void onLinkReply();
    void send(int type, const std::string& host, int port, const std::string& message);

    std::weak_ptr<MultiScreenDelegate> delegate_;
    std::shared_ptr<MultiScreenData> dataMultiScreen_;
    ns::Subscription readyObservation_;
    std::string serverIp_;
    int serverPort_ = 80;
    std::string deviceId_;
    std::string toDeviceId_;
    std::string toDeviceName_;
    std::string videoID_;
    std::string title_;
    std::string startTime_;
    std::string albumId_;
    std::shared_ptr<MovieDetailModel> movieDetail_;
    int pushType_ = 0;
    std::shared_ptr<ui::ScrollView> contentView_;
    std::shared_ptr<ui::View> viewInfo_;
    std::shared_ptr<ui::View> viewIntro_;
    std::vector<ns::Value> commentArray_;
    std::shared_ptr<ui::TableView> commentTableView_;
    std::shared_ptr<ui::View> deviceListView_;
    std::shared_ptr<ui::TableView> deviceListTable_;
    std::vector<ns::Value> deviceArray_;
};
