#pragma once
// NQNewChannelViewController: the page of one server channel of the root tab bar. Its content area holds two
// views that take turns: the channel's main view (carousel and blocks) and the filtered sub-channel list; a
// segment in the top bar ("频道首页" / "分类检索") switches between them. The first appearance loads the main
// view, which decides the view shown (an empty main view opens the filtered list without the segment); channels
// 1004 and 1005 have no segment and no filtered list, and an empty answer shows the no-network state there.
// A block's link opens this channel's filtered list with its filter, or another channel's page through the
// jump dispatcher's channel entry.
//
// Ownership: owns both views, the segment and the open no-network alert; both views and the segment hold it
// weakly. Thread: main thread only; request callbacks may arrive after the page left the screen and still switch
// the views.
#include "Player/code/Catalogue/NQMainChannelViewDelegate.h"
#include "Player/code/Catalogue/NQSubchannelViewDelegate.h"
#include "Player/code/PageBase/SubCommonViewController.h"
#include "platform/uikit/AlertView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NQAlertView;
class NQMainChannelView;
class NQSubchannelView;
class NQUI7SgementedControl;

class NQNewChannelViewController : public SubCommonViewController,
                                   public NQMainChannelViewDelegate,
                                   public NQSubchannelViewDelegate,
                                   public ui::AlertViewDelegate {
public:
    static constexpr const char* kMainTitle = "频道首页";
    static constexpr const char* kFilterTitle = "分类检索";

    NQNewChannelViewController(const std::string& cid, const std::string& title, bool isAlbum);
    NQNewChannelViewController(const std::string& cid, const std::string& title, const Filters& filters,
                               const std::string& filterTitle, bool isAlbum);
    ~NQNewChannelViewController() override;
    std::string className() const override { return "NQNewChannelViewController"; }

    const std::string& currentCid() const { return currentCid_; }
    const std::string& channelTitle() const { return channelTitle_; }
    bool isAlbum() const { return isAlbum_; }
    int initType() const { return initType_; }
    // Set by the tab bar on an existing page; type 1 takes effect the next time the page appears.
    void setInitType(int type) { initType_ = type; }
    const Filters& enterFilterArray() const { return enterFilterArray_; }
    void setEnterFilterArray(Filters filters) { enterFilterArray_ = std::move(filters); }
    // YES for the channels without a segment and a filtered list (1004 and 1005).
    bool isNewAddedChannel() const;

    const std::shared_ptr<NQMainChannelView>& mainChannelView() const { return mainChannelView_; }
    const std::shared_ptr<NQSubchannelView>& subChannelView() const { return subChannelView_; }
    const std::shared_ptr<NQUI7SgementedControl>& segment() const { return segment_; }
    const std::shared_ptr<NQAlertView>& networkAlert() const { return networkAlert_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void reloadFailRequestData() override;

    void segementAction(int index);
    void refreshSegmentControl(bool empty);
    void showSubChannelView(std::function<void()> completion);
    void showMainChannelView();

    // NQMainChannelViewDelegate
    void enterSubChannelWithFilterArrayWithFilterTitle(const Filters& filters, const std::string& title) override;
    void pushToSubchannelViewControllerWithCidWithTitleWithFilterArray(const std::string& cid, const std::string& title,
                                                                       const Filters& filters) override;
    // NQSubchannelViewDelegate
    void showOutOfNetWork() override;
    bool isSelectSubchannel() override;
    // The no-network alert's button forgets it, so the next failure shows a new one.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    void loadMainView(std::function<void(bool empty)> then);
    void closeFilterPanel();

    std::string currentCid_;
    std::string channelTitle_;
    bool isAlbum_ = false;
    int initType_ = 0;
    Filters enterFilterArray_;
    std::string initFilterTitle_;
    std::shared_ptr<NQMainChannelView> mainChannelView_;
    std::shared_ptr<NQSubchannelView> subChannelView_;
    std::shared_ptr<NQUI7SgementedControl> segment_;
    std::shared_ptr<NQAlertView> networkAlert_;
    std::shared_ptr<ui::View> contentView_;
};
