#pragma once
// Pushing the playing video to a television of the same account. The multi-screen link is not part of this
// build: a push is not available (logged, nothing sent), and no push is ever left unfinished, so the player
// never resends one. Thread: main thread.
#include <memory>
#include <string>

class MovieDetailModel;

class NQPushToTvProcess {
public:
    static constexpr int kPushPlay = 0;
    static constexpr int kPushDownload = 1;

    // type kPushPlay or kPushDownload; the play time in whole seconds.
    void pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(int type, int playBackTime, const std::string& vid,
                                                                 const std::string& videoTitle,
                                                                 const std::shared_ptr<MovieDetailModel>& detail);
    bool pushToTvPlayProcessIsFinished() const { return true; }
    bool pushToTvDownloadProcessIsFinished() const { return true; }
};
