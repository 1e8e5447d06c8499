#pragma once

// What the shared play-history pop-up asks of the page it was opened for. Every call is optional (the defaults do
// nothing). Called on the main thread.

#include <string>

class NQHistoryViewDelegate {
public:
    virtual ~NQHistoryViewDelegate() = default;
    // A record was chosen: movie type "1" album or "3" single video, album id, video type, title, video id and the
    // record's play position.
    virtual void playWithMovieTypeAndPidAndVTypeAndTitleAndVidAndOffset(const std::string& /*movieType*/,
                                                                        const std::string& /*pid*/, int /*vType*/,
                                                                        const std::string& /*title*/,
                                                                        const std::string& /*vid*/, int /*offset*/) {}
    virtual void historyViewClose() {}
    virtual void loginButtonClicked() {}
    virtual void addLoading(int /*loadingType*/) {}
    virtual void removeLoading() {}
    virtual void showTip(const std::string& /*text*/) {}
};
