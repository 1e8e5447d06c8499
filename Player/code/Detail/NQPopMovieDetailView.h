#pragma once
// The app-wide detail pop-up of an album or video: a 697 x 603 navigator pop-up, shown centred and closed by a
// tap on the dimmed background, whose one page (made with the pop-up and kept for its whole life) is the
// MovieDetailViewController. Every opener goes through the shared instance: the jump dispatcher (jump code 1,
// through the navigation targets installNavigationEntries sets), the player when a play started here ends and
// its share button, and the page itself for a related video. Each forwarding operation acts on that page.
//
// Thread: main thread (the shared instance is made under the slot's lock).
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Utility/NotificationNames.h"

#include <memory>
#include <string>

class MovieDetailModel;
class MovieDetailViewController;

class NQPopMovieDetailView : public NQCustomPopViewWithNavigator {
public:
    static constexpr double kWidth = 697;
    static constexpr double kHeight = 603;

    NQPopMovieDetailView();
    std::string className() const override { return "NQPopMovieDetailView"; }

    // The one pop-up, made on first use.
    static std::shared_ptr<NQPopMovieDetailView> sharedPopMovieDetailView();
    static std::shared_ptr<NQPopMovieDetailView> exchangeShared(std::shared_ptr<NQPopMovieDetailView> replacement);
    // The jump dispatcher's detail targets: open an id (type "1" album, "3" video) and close the pop-up.
    static void installNavigationEntries();

    const std::shared_ptr<MovieDetailViewController>& page() const { return page_; }

    void setWithMovieDetailData(std::shared_ptr<MovieDetailModel> detail);
    void setMovieIDAndTypeAndTitleAndAlbumScore(const std::string& movieId, const std::string& type,
                                                const std::string& title, const std::string& score);
    void setShareJujiDetailInfoAndShareUrl(const std::string& text, const std::string& url);
    // Puts the page at the root of the hosted navigation and shows the pop-up, always animated (nothing without a
    // window).
    void show(bool animated) override;
    // The page's close, then the navigator's.
    void close(bool animated) override;
    void showTip(const std::string& text);
    void transitionToBase();
    void transitionToViewShare();
    void addContentToShareLoginView(const std::shared_ptr<ui::View>& content);

    // What the page holds.
    const std::shared_ptr<MovieDetailModel>& movieDetail() const;
    const std::string& movieId() const;
    const std::string& movieType() const;
    const std::string& shareJujiDetailInfo() const;
    const std::string& shareUrl() const;
    bool showsShareView() const;

private:
    std::shared_ptr<MovieDetailViewController> page_;
};
