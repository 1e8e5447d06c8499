/*
 * Hosts one detail page in a navigator pop-up and hands nearly every operation on to that page.
 * The page is made in the constructor and held for the pop-up's life, so the forwarding methods
 * use it without a null test. Callers first give the page its movie and then call show, which
 * makes the page the navigation root if it is not already; close shuts the page before the pop-up
 * around it. The navigation targets follow the same path through the shared instance.
 */
#include "Player/code/Detail/NQPopMovieDetailView.h"

#include "Player/code/Detail/MovieDetailViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/uikit/ScrollView.h"
#include "ui/NQAutocloseToastView.h"

NQPopMovieDetailView::NQPopMovieDetailView() : NQCustomPopViewWithNavigator(ui::Rect(0, 0, kWidth, kHeight)) {
    bShowAtCenter = 1;
    bCloseWhenClickBack = 1;
    page_ = std::make_shared<MovieDetailViewController>();
    setContentViewController(page_);
}

std::shared_ptr<NQPopMovieDetailView> NQPopMovieDetailView::sharedPopMovieDetailView() {
    return ns::sharedInstance<NQPopMovieDetailView>().get();
}

std::shared_ptr<NQPopMovieDetailView>
NQPopMovieDetailView::exchangeShared(std::shared_ptr<NQPopMovieDetailView> replacement) {
    return ns::sharedInstance<NQPopMovieDetailView>().exchange(std::move(replacement));
}

void NQPopMovieDetailView::installNavigationEntries() {
    // The targets are shared state, and installing again replaces both functions. They capture
    // nothing and look the shared pop-up up on each call, so a replacement put in by
    // exchangeShared is used from then on.
    auto& targets = ViewControllerNavManager::targets();
    targets.showDetail = [](const std::string& albumId, const std::string& type, const std::string& title,
                            const std::string& score) {
        auto popUp = sharedPopMovieDetailView();
        // The page gets its movie before the pop-up shows, so it does not appear with the last
        // one.
        popUp->setMovieIDAndTypeAndTitleAndAlbumScore(albumId, type, title, score);
        popUp->show(true);
    };
    // A pop-up that is not on screen has nothing to close (and must not tell the player it closed).
    targets.closeDetail = [](bool animated) {
        auto popUp = sharedPopMovieDetailView();
        if (popUp->superview()) {
            popUp->close(animated);
        }
    };
}

void NQPopMovieDetailView::setWithMovieDetailData(std::shared_ptr<MovieDetailModel> detail) {
    page_->setWithMovieDetailData(detail);
}

void NQPopMovieDetailView::setMovieIDAndTypeAndTitleAndAlbumScore(const std::string& movieId, const std::string& type,
                                                                  const std::string& title, const std::string& score) {
    page_->setMovieIDAndTypeAndTitleAndAlbumScore(movieId, type, title, score);
}

void NQPopMovieDetailView::setShareJujiDetailInfoAndShareUrl(const std::string& text, const std::string& url) {
    page_->setShareJujiDetailInfoAndShareUrl(text, url);
}

void NQPopMovieDetailView::show(bool /*animated*/) {
    // showWithRootViewControllerWithAnimated ends in show: once the page is the root, the pop-up itself shows.
    const auto& stack = navController()->viewControllers();
    // Ends the recursion: the first call finds another stack and goes to the else branch, whose
    // base method sets the root and calls this override again. Now the stack holds just the page,
    // and the base show runs. Without this test the two would call each other endlessly.
    if (stack.size() == 1 && stack.front() == page_) {
        NQCustomPopViewWithNavigator::show(true);
    } else {
        showWithRootViewControllerWithAnimated(page_, true);
    }
}

void NQPopMovieDetailView::close(bool animated) {
    // Holds a reference to the pop-up until both closes are done, so that dropping the last
    // outside reference during the page's close does not destroy the object before the navigator's
    // close runs.
    const auto keep = weak_from_this().lock();
    page_->close(animated);
    NQCustomPopViewWithNavigator::close(animated);
}

void NQPopMovieDetailView::showTip(const std::string& text) {
    NQAutocloseToastView::sharedView()->showWithText(true, text);
}

void NQPopMovieDetailView::transitionToBase() {
    page_->transitionToBase();
}

void NQPopMovieDetailView::transitionToViewShare() {
    page_->transitionToViewShare();
}

void NQPopMovieDetailView::addContentToShareLoginView(const std::shared_ptr<ui::View>& content) {
    page_->addContentToShareLoginView(content);
}

const std::shared_ptr<MovieDetailModel>& NQPopMovieDetailView::movieDetail() const {
    return page_->movieDetail();
}

const std::string& NQPopMovieDetailView::movieId() const {
    return page_->albumId();
}

const std::string& NQPopMovieDetailView::movieType() const {
    return page_->videoType();
}

const std::string& NQPopMovieDetailView::shareJujiDetailInfo() const {
    return page_->shareJujiDetailInfo();
}

const std::string& NQPopMovieDetailView::shareUrl() const {
    return page_->shareUrl();
}

bool NQPopMovieDetailView::showsShareView() const {
    // The loaded test comes first and stops the comparison for a page without a view, where two
    // unset flip views would compare as equal.
    return page_->isViewLoaded() && page_->shownFlipView() == page_->flipViewShare();
}
