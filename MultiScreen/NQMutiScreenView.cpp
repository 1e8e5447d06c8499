/*
 * Runs the conversation that finds a television and pushes a video to it, and shows a comment
 * table and a device pop-up. Each request goes through send, which records its type; when the
 * request object turns ready, onLinkReply picks the branch for that type. Load balancing leads to
 * init and init to the device list without outside help, while push and heartbeat are started by
 * the caller. Both tables use this view as their data source and are told apart by comparing with
 * deviceListTable_. The static HTTP request at the top shares none of this state.
 */
#include "MultiScreen/NQMutiScreenView.h"

#include "MultiScreen/NQCommentCell.h"
#include "Utility/Additions/DictionaryAdditions.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "service/MovieDetailModel.h"
#include "service/NQApiClient.h"
#include "service/ServiceConfiguration.h"
#include "ui/NQAlertView.h"

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------------------------------------------------------
// The multi-screen HTTP request

void NQMutiScreenView::getMutiScreenUrlPathParametersHttpMethodCompletionHandlerErrorHandler(
    const std::string& path, const ns::Value& parameters, const std::string& method,
    std::function<void(const ns::Value&)> completion, std::function<void(const ns::Value&)> error) {
    // The client is only a local here, so both handlers capture it to keep it alive for as long as
    // either of them exists.
    auto client = std::make_shared<NQApiClient>(ServiceConfiguration::shared()->multiScreenBase());
    auto success = [completion, error, client](const std::shared_ptr<net::HTTPRequestOperation>&,
                                               const ns::Value& answer) {
        // A request can succeed and still end in `error`: an answer that is, say, a bare string or
        // number is not passed to the completion.
        if (answer.isDictionary() || answer.isArray()) {
            if (completion) {
                completion(answer);
            }
        } else if (error) {
            error(ns::Value());
        }
    };
    auto failure = [error, client](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error&) {
        if (error) {
            error(ns::Value());
        }
    };
    // The comparison is exact, so "post" in lower case is sent as a GET.
    if (method == "POST") {
        client->postPathParametersSuccessFailure(path, parameters, success, failure);
    } else {
        client->getPathParametersSuccessFailure(path, parameters, success, failure);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Life

NQMutiScreenView::NQMutiScreenView(const ui::Rect& frame, const std::string& /*albumId*/) : ui::View(frame) {
    // A starting value only: initMultiScreenSocketPort replaces it, together with the port, once
    // load balancing has named a server.
    serverIp_ = ServiceConfiguration::shared()->multiScreenServerAddress();
}

NQMutiScreenView::~NQMutiScreenView() {
    // Ends the observation while the members still exist, so that no change of the ready flag
    // reaches a view being torn down.
    readyObservation_.reset();
}

// The weak references to this view need an owner that already exists, so this wiring is done here
// and not in the constructor.
void NQMutiScreenView::didMake() {
    dataMultiScreen_ = ns::make<MultiScreenData>();
    // Only a change to true means a reply is waiting; a change back to false is ignored.
    readyObservation_ = dataMultiScreen_->dataIsReady().observe(ns::guard(this, [this](bool /*old*/, bool now) {
        if (now) {
            onLinkReply();
        }
    }));
    contentView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, frame().size.width, frame().size.height));
    contentView_->setBackgroundColor(ui::Color::clearColor());
    contentView_->setBounces(true);
    contentView_->setShowsHorizontalScrollIndicator(false);
    contentView_->setShowsVerticalScrollIndicator(true);
    contentView_->setScrollsToTop(true);
    // Both parts start with no height. Whoever fills them sets their frames and then calls
    // refreshMultViewScreenView, which adds the heights up. contentView_ is not added to this view
    // here, because it becomes the comment table's header there.
    viewInfo_ = std::make_shared<ui::View>(ui::Rect(0, 0, frame().size.width, 0));
    viewIntro_ = std::make_shared<ui::View>(ui::Rect(0, 0, frame().size.width, 0));
    contentView_->addSubview(viewInfo_);
    contentView_->addSubview(viewIntro_);
    commentTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, frame().size.width, frame().size.height),
                                                        ui::TableViewStyle::Plain);
    commentTableView_->setBackgroundColor(ui::Color::clearColor());
    commentTableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    commentTableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    addSubview(commentTableView_);
}

// ---------------------------------------------------------------------------------------------------------------
// The link

void NQMutiScreenView::send(int type, const std::string& host, int port, const std::string& message) {
    // The type must be set before the request goes out, since onLinkReply reads it to decide how
    // the reply is to be understood.
    dataMultiScreen_->setProtocalType(type);
    // A negative port is raised to 0 first; cast directly, -1 would become a huge unsigned number.
    dataMultiScreen_->refreshDataWithHostPortParams(host, static_cast<unsigned>(std::max(port, 0)), message);
}

// Starts the chain. The title and push type are kept because the alert and the delegate calls need
// them much later, after several replies. A null detail is allowed and leaves the album id empty.
void NQMutiScreenView::loadBalanceWithVideoIdTitleStartTimeMovieDetailPushType(
    const std::string& videoId, const std::string& title, const std::string& startTime,
    const std::shared_ptr<MovieDetailModel>& detail, int pushType) {
    videoID_ = videoId;
    title_ = title;
    startTime_ = startTime;
    movieDetail_ = detail;
    albumId_ = detail ? detail->getAlbumId() : std::string();
    pushType_ = pushType;
    const auto config = ServiceConfiguration::shared();
    send(MultiScreenData::kLoadBalance, config->multiScreenLinkHost(), config->multiScreenLinkPort(),
         MultiScreenData::loadBalanceMessage());
}

void NQMutiScreenView::initMultiScreenSocketPort(const std::string& address, const std::string& port) {
    serverIp_ = address;
    // Text that does not start with a number gives 0, and large values stop at the top of the port
    // range: "8080" gives 8080, "abc" gives 0 and "70000" gives 65535. The clamp is done on the
    // long, before narrowing to int.
    serverPort_ = static_cast<int>(std::clamp(std::strtol(port.c_str(), nullptr, 10), 0L, 65535L));
    send(MultiScreenData::kInit, serverIp_, serverPort_, MultiScreenData::initMessage());
}

void NQMutiScreenView::refreshDeviceList(const std::string& deviceId) {
    // Uses the address and port stored by initMultiScreenSocketPort, as push and heartbeat do, so
    // that call has to come first for the request to reach the assigned server.
    send(MultiScreenData::kQueryDeviceList, serverIp_, serverPort_, MultiScreenData::queryDeviceListMessage(deviceId));
}

void NQMutiScreenView::pushToAnotherDeviceFromToDeviceVideoIdTitleStartTimeAlbumId(
    const std::string& fromDeviceId, const std::string& toDeviceId, const std::string& videoId,
    const std::string& title, const std::string& startTime, const std::string& albumId) {
    send(MultiScreenData::kPush, serverIp_, serverPort_,
         MultiScreenData::pushMessage(videoId, title, startTime, fromDeviceId, toDeviceId, albumId));
}

// Sends a single heartbeat. There is no timer here, so the caller decides how often to repeat it.
void NQMutiScreenView::sendHeartTime(const std::string& deviceId) {
    send(MultiScreenData::kHeart, serverIp_, serverPort_, MultiScreenData::heartMessage(deviceId));
}

void NQMutiScreenView::closeSocketLink() {
    dataMultiScreen_->socketManager()->socketClose();
}

void NQMutiScreenView::onLinkReply() {
    // Delegate calls below may drop the last outside reference to this view, so it holds itself
    // until the reply has been handled.
    const auto keep = weak_from_this().lock();
    const auto& reply = dataMultiScreen_->dataDictionary();
    const auto d = delegate();
    switch (dataMultiScreen_->protocalType()) {
    case MultiScreenData::kLoadBalance:
        // The server found here is stored by the init call, and every later message of the
        // conversation goes to it.
        if (const auto server = MultiScreenData::deviceServerOfReply(reply)) {
            initMultiScreenSocketPort(server->first, std::to_string(server->second));
        }
        break;
    case MultiScreenData::kInit:
        // The success test comes first because *reply may be read only when there is a reply. A
        // success without a device id counts as a failure, since the device list cannot be asked
        // for without one.
        if (MultiScreenData::isSuccess(reply) && !isBlankString(safeValueForKey(*reply, "deviceId"))) {
            deviceId_ = safeValueForKey(*reply, "deviceId");
            refreshDeviceList(deviceId_);
        } else if (d) {
            d->linkingToDeviceFailed(0);
        }
        break;
    case MultiScreenData::kQueryDeviceList: {
        // A missing reply becomes an empty value, so it ends in the same failure, code 2, as a
        // reply with no devices.
        const ns::Value devices = reply ? reply->array("data") : ns::Value();
        if (devices.empty()) {
            if (d) {
                d->linkingToDeviceFailed(2);
            }
            break;
        }
        // Entries whose type is not "1" are passed over, and the delegate is called once for each
        // of the others. The members are overwritten every time: with types 1, 2, 1 there are two
        // calls, and toDeviceId_ ends as the third entry's id.
        for (const auto& device : devices) {
            if (safeValueForKey(device, "type") != "1") {
                continue;
            }
            toDeviceName_ = safeValueForKey(device, "name");
            toDeviceId_ = safeValueForKey(device, "id");
            if (d) {
                d->linkingToDeviceFromDevicePushTypeDeviceName(toDeviceId_, deviceId_, pushType_, toDeviceName_);
            }
        }
        break;
    }
    case MultiScreenData::kPush:
        if (MultiScreenData::isSuccess(reply) && d) {
            d->linkAnotherDeviceSuccess(toDeviceId_);
        }
        break;
    case MultiScreenData::kHeart:
        // Heartbeats report only trouble: the expected answer passes in silence, while a missing
        // reply or any other "act" gives failure code 1. Testing for the missing reply first
        // protects the dereference.
        if ((!reply || safeValueForKey(*reply, "act") != "heart success") && d) {
            d->linkingToDeviceFailed(1);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The device list and the comment list

void NQMutiScreenView::loadDeviceList() {
    // Built on first use and then kept; removeDeviceList only detaches it. The box is centred, so
    // a view 1024 wide puts it at x = 352. Its height of 216 is a title bar of 36 and a table of
    // 180, room for five rows of kDeviceRowHeight.
    if (!deviceListView_) {
        deviceListView_ = std::make_shared<ui::View>(ui::Rect((frame().size.width - 320) / 2, 0, 320, 216));
        deviceListView_->setBackgroundColor(ui::Color::clearColor());
        auto title = std::make_shared<ui::Label>(ui::Rect(0, 0, 320, 36));
        title->setBackgroundColor(ui::Color::rgb255(47, 47, 47));
        title->setTextColor(ui::Color::rgb255(154, 154, 154));
        title->setFont(ui::Font::systemFont(16));
        title->setTextAlignment(ui::TextAlignment::Center);
        title->setText("设备列表");
        deviceListView_->addSubview(title);
        auto closeButton = std::make_shared<ui::Button>(ui::Rect(320 - 36, 0, 36, 36));
        closeButton->setImageForState(ui::Image::imageNamed("multiScrren_deviceList_clostBtn_normal"),
                                      ui::ControlStateNormal);
        closeButton->setImageForState(ui::Image::imageNamed("multiScrren_deviceList_clostBtn_sel"),
                                      ui::ControlStateHighlighted);
        closeButton->setShowsTouchWhenHighlighted(true);
        // The target is weak because this view owns the pop-up and, through it, the button; a
        // strong one would form a cycle.
        closeButton->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { close(); }, ui::ControlEventTouchUpInside);
        deviceListView_->addSubview(closeButton);
        deviceListTable_ = std::make_shared<ui::TableView>(ui::Rect(0, 36, 320, 216 - 36), ui::TableViewStyle::Plain);
        deviceListTable_->setBackgroundColor(ui::Color::rgb255(24, 24, 24));
        deviceListTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
        deviceListTable_->setSeparatorColor(ui::Color::rgb255(72, 72, 72));
        deviceListTable_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
        deviceListTable_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
        deviceListView_->addSubview(deviceListTable_);
        for (bool edge : {true, false}) {
            addLineToControlForTopOrBottomWithColorRedWithColorGreenWithColorBlueWithAlpha(*deviceListView_, edge, 122,
                                                                                           122, 122, 1);
            addVerticalLineForLeftOrRightWithColorRedWithColorGreenWithColorBlueWithAlpha(*deviceListView_, edge, 122,
                                                                                          122, 122, 1);
        }
    }
    // Calling this again while the pop-up is showing adds nothing twice, but the table is still
    // reloaded. The rows come from deviceArray_, which link replies do not fill, so it has to be
    // filled through deviceArray() beforehand.
    if (!deviceListView_->superview()) {
        addSubview(deviceListView_);
        bringSubviewToFront(deviceListView_.get());
    }
    deviceListTable_->reloadData();
}

void NQMutiScreenView::removeDeviceList() {
    // The pop-up does not exist until loadDeviceList has run once, so this may be called at any
    // time.
    if (deviceListView_) {
        deviceListView_->removeFromSuperview();
    }
}

void NQMutiScreenView::close() {
    removeDeviceList();
    if (auto d = delegate()) {
        d->closeMulitScreenView();
    }
}

void NQMutiScreenView::refreshMultViewScreenView() {
    commentTableView_->reloadData();
    // With an info part 120 high and an intro part 80 high the header becomes 200 high. The frame
    // is set before the header is assigned, so that the table takes it at its new size; call this
    // again whenever either part changes height.
    const double height = viewInfo_->frame().size.height + viewIntro_->frame().size.height;
    contentView_->setFrame(ui::Rect(0, 0, frame().size.width, height));
    commentTableView_->setTableHeaderView(contentView_);
}

int NQMutiScreenView::tableViewNumberOfRowsInSection(ui::TableView* tableView, int /*section*/) {
    // Until the pop-up is built deviceListTable_ is null, so the comment table falls to the second
    // case.
    const auto& rows = tableView == deviceListTable_.get() ? deviceArray_ : commentArray_;
    return static_cast<int>(rows.size());
}

std::shared_ptr<ui::TableViewCell> NQMutiScreenView::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                    ns::IndexPath path) {
    // A negative row turns into a very large number here, so the single upper-bound check before
    // each array access covers both ends.
    const auto row = static_cast<std::size_t>(path.row);
    if (tableView == deviceListTable_.get()) {
        static const std::string kIdentifier = "deviceListCellIdentifier";
        auto cell = tableView->dequeueReusableCellWithIdentifier(kIdentifier);
        // Colours and fonts are set only on a new cell and survive reuse; the text belongs to the
        // row and is written on every call.
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
            cell->setBackgroundColor(ui::Color::clearColor());
            auto selected = std::make_shared<ui::View>();
            selected->setBackgroundColor(ui::Color::rgb255(58, 58, 58));
            cell->setSelectedBackgroundView(selected);
            cell->textLabel()->setTextColor(ui::Color::rgb255(230, 230, 230));
            cell->textLabel()->setFont(ui::Font::systemFont(16));
        }
        const ns::Value device = row < deviceArray_.size() ? deviceArray_[row] : ns::Value();
        cell->textLabel()->setText(safeValueForKey(device, "name") + " " + safeValueForKey(device, "brandCode") + " " +
                                   safeValueForKey(device, "seriesCode"));
        return cell;
    }
    static const std::string kIdentifier = "CellIdentifier";
    auto cell = std::dynamic_pointer_cast<NQCommentCell>(tableView->dequeueReusableCellWithIdentifier(kIdentifier));
    if (!cell) {
        cell = std::make_shared<NQCommentCell>(kIdentifier);
    }
    const ns::Value comment = row < commentArray_.size() ? commentArray_[row] : ns::Value();
    if (!comment.empty()) {
        std::string name = safeValueForKey(comment.value("user"), "username");
        // A comment without a user name is signed with its city and a word for "net user": the
        // city 北京 gives 北京网友.
        if (isBlankString(name)) {
            name = safeValueForKey(comment, "city") + "网友";
        }
        cell->titleLabel()->setText(safeValueForKey(comment, "content"));
        cell->subTitleLabel()->setText(name + "   " + safeValueForKey(comment, "vtime"));
    }
    return cell;
}

double NQMutiScreenView::tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    if (tableView == deviceListTable_.get()) {
        return kDeviceRowHeight;
    }
    const auto row = static_cast<std::size_t>(path.row);
    const ns::Value comment = row < commentArray_.size() ? commentArray_[row] : ns::Value();
    if (comment.empty()) {
        return 80;
    }
    // The font must match the one NQCommentCell uses. The 45 added covers the cell's fixed parts:
    // 10 above the text, 10 below it, 20 for the author line and 5 at the bottom. Text 30 high
    // gives a row of 75, with the author line at 50 to 70 and the separator at 74.
    return NQCommentCell::stringCGSizeFontWidth(safeValueForKey(comment, "content"), ui::Font::systemFont(12), 250)
               .height +
           45;
}

void NQMutiScreenView::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    const auto row = static_cast<std::size_t>(path.row);
    // Taps on comments do nothing, and a row beyond the array is ignored, in case the array has
    // shrunk since the last reload.
    if (tableView != deviceListTable_.get() || row >= deviceArray_.size()) {
        return;
    }
    // Stored now because the alert's callback brings only a button index;
    // alertViewClickedButtonAtIndex reads the chosen device from these members.
    toDeviceId_ = safeValueForKey(deviceArray_[row], "id");
    toDeviceName_ = safeValueForKey(deviceArray_[row], "name");
    // Push type 0 asks whether to go on playing the title on the device; any other value asks
    // whether to download it there.
    const bool play = pushType_ == 0;
    const std::string message = play ? "是否要将 " + title_ + " 推送到 " + toDeviceName_ + " 上继续播放?"
                                     : "是否要在 " + toDeviceName_ + " 上下载" + title_ + "?";
    auto alert =
        std::make_shared<NQAlertView>(play ? "" : "1080p速递", message, ns::weakSelf<ui::AlertViewDelegate>(this),
                                      "取消", std::vector<std::string>{"确定"});
    alert->setTag(kPushAlertTag);
    alert->show();
}

void NQMutiScreenView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (index == alert.cancelButtonIndex()) {
        return;
    }
    if (auto d = delegate()) {
        // A confirmed choice reaches the delegate through the same call as a television found by
        // the link, so the delegate handles both alike. This view sends no push itself until
        // pushToAnotherDevice... is called.
        d->linkingToDeviceFromDevicePushTypeDeviceName(toDeviceId_, deviceId_, pushType_, toDeviceName_);
    }
}
