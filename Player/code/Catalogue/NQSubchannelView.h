#pragma once
// NQSubchannelView: the filtered sub-channel list of a channel page (a paged grid of the channel's albums or
// videos under chosen filters). Only what the channel page calls is here so far, and the list cannot load yet:
// it has no filter rows and no page, requestTypeDataWithCompletion loads nothing and never calls back, and
// applying a filter changes nothing. The channel page shows it as an empty area until the list is built.
//
// Ownership: the delegate is held weakly. Thread: main thread only.
#include "Player/code/Catalogue/FilterModel.h"
#include "Player/code/Catalogue/NQSubchannelViewDelegate.h"
#include "platform/uikit/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
}
class NQChannelListModel;

class NQSubchannelView : public ui::View {
public:
    NQSubchannelView(const ui::Rect& frame, const std::string& cid, bool isAlbum);
    std::string className() const override { return "NQSubchannelView"; }

    std::shared_ptr<NQSubchannelViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSubchannelViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& cid() const { return cid_; }
    bool isAlbum() const { return isAlbum_; }

    // The button that opens and folds the filter panel.
    const std::shared_ptr<ui::Button>& categoryBtn() const { return categoryBtn_; }
    // The page on screen; none until a page has loaded (never, so far).
    const std::shared_ptr<NQChannelListModel>& channelListModel() const { return channelListModel_; }
    // The filter rows of this channel; empty until they have loaded (never, so far).
    const std::vector<std::shared_ptr<FilterModel>>& currentCidFilterArray() const { return currentCidFilterArray_; }

    void needUnfoldFilterView() {}
    // Loads the filter rows, then the first page, then calls back. Not available yet: loads nothing.
    void requestTypeDataWithCompletion(std::function<void()> completion);
    void refreshChannelDataWithFilterArrayFilterTitle(const std::vector<std::shared_ptr<FilterModel>>& filters,
                                                      const std::string& title);
    // Toggles the filter panel (open when the category button was not selected); the flag animates it.
    void sortBtnSelected(bool animated);

private:
    std::weak_ptr<NQSubchannelViewDelegate> delegate_;
    std::string cid_;
    bool isAlbum_ = false;
    std::shared_ptr<ui::Button> categoryBtn_;
    std::shared_ptr<NQChannelListModel> channelListModel_;
    std::vector<std::shared_ptr<FilterModel>> currentCidFilterArray_;
};
