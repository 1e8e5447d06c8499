#pragma once
// The pages the root tab bar's navigators start with: the home page, the chart and topics pages and the channel
// pages. Pages whose subsystem is not built yet are plain pages that show their title.
//
// Thread: main thread.
#include "platform/foundation/Value.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

namespace NQTabPages {

// A channel page: its server channel id, title and album flag, and the opening mode (1: the filtered list with
// the enter filters; otherwise the channel's main view).
class ChannelPage : public ui::ViewController {
public:
    ChannelPage(std::string cid, std::string title, bool album);
    std::string className() const override { return "NQTabPages::ChannelPage"; }
    void loadView() override;

    const std::string& channelTitle() const { return channelTitle_; }
    const std::string& currentCid() const { return currentCid_; }
    bool isAlbum() const { return album_; }
    int initType() const { return initType_; }
    void setInitType(int type) { initType_ = type; }
    void resetInitType() { initType_ = 0; }
    const ns::Value& enterFilterArray() const { return enterFilterArray_; }
    void setEnterFilterArray(ns::Value filters) { enterFilterArray_ = std::move(filters); }

private:
    std::string currentCid_;
    std::string channelTitle_;
    bool album_;
    int initType_ = 0;
    ns::Value enterFilterArray_;
};

std::shared_ptr<ui::ViewController> makeHomePage();
// type 1 topics, 2 charts.
std::shared_ptr<ui::ViewController> makeSubjectPage(int type);
// With `filtered` the page opens on the filtered list of `filters`.
std::shared_ptr<ChannelPage> makeChannelPage(const std::string& cid, const std::string& title, bool album,
                                             bool filtered, const ns::Value& filters);

} // namespace NQTabPages
