#include "Player/code/Detail/NQPopMovieDetailView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

std::shared_ptr<NQPopMovieDetailView> NQPopMovieDetailView::sharedPopMovieDetailView() {
    return ns::sharedInstance<NQPopMovieDetailView>().get();
}

std::shared_ptr<NQPopMovieDetailView>
NQPopMovieDetailView::exchangeShared(std::shared_ptr<NQPopMovieDetailView> replacement) {
    return ns::sharedInstance<NQPopMovieDetailView>().exchange(std::move(replacement));
}

void NQPopMovieDetailView::setWithMovieDetailData(std::shared_ptr<MovieDetailModel> detail) {
    movieDetail_ = std::move(detail);
    movieId_.clear();
    movieType_.clear();
}

void NQPopMovieDetailView::setMovieIDAndTypeAndTitleAndAlbumScore(const std::string& movieId, const std::string& type,
                                                                  const std::string& /*title*/,
                                                                  const std::string& /*score*/) {
    movieDetail_.reset();
    movieId_ = movieId;
    movieType_ = type;
}

void NQPopMovieDetailView::setShareJujiDetailInfoAndShareUrl(const std::string& text, const std::string& url) {
    shareJujiDetailInfo_ = text;
    shareUrl_ = url;
}

bool NQPopMovieDetailView::show(bool /*animated*/) {
    ns::log::info("the detail pop-up is not available");
    return false;
}

void NQPopMovieDetailView::close(bool /*animated*/) {}
