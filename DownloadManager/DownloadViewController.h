#pragma once
// The download-centre page. Only its class and the notification it answers are here so far; the download flow
// adds its grids, its lists and the refresh on that notification.
//
// Thread: main thread.
#include "platform/uikit/ViewController.h"

#include <string>

class DownloadViewController : public ui::ViewController {
public:
    // Posted when one download finished while the page is the download tab's shown page; the page refreshes its
    // lists on it.
    static constexpr const char* kDownloadSingleFinishNotification = "downloadSingleFinishForDownloadViewController";

    std::string className() const override { return "DownloadViewController"; }
};
