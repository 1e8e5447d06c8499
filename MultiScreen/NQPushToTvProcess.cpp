#include "MultiScreen/NQPushToTvProcess.h"

#include "platform/foundation/Log.h"

void NQPushToTvProcess::pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(
    int type, int /*playBackTime*/, const std::string& /*vid*/, const std::string& /*videoTitle*/,
    const std::shared_ptr<MovieDetailModel>& /*detail*/) {
    ns::log::info(type == kPushDownload ? "push to TV (download): not available" : "push to TV (play): not available");
}
