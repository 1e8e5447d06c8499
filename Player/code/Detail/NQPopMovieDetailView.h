#pragma once
// The app-wide detail pop-up of an album or video, as far as the player opens it on its share view. The pop-up's
// views are not part of this build: it keeps what it is given (the album, the share text and address) and
// show() answers NO (logged as not available), so it never opens and never posts its show and close
// notifications. Thread: main thread.
#include <memory>
#include <string>

class MovieDetailModel;

inline constexpr const char* kNQMovieDetailShowNotification = "NQMovieDetailShowNotification";
inline constexpr const char* kNQMovieDetailCloseNotification = "NQMovieDetailCloseNotification";

class NQPopMovieDetailView {
public:
    // The one pop-up, made on first use.
    static std::shared_ptr<NQPopMovieDetailView> sharedPopMovieDetailView();
    static std::shared_ptr<NQPopMovieDetailView> exchangeShared(std::shared_ptr<NQPopMovieDetailView> replacement);

    void setWithMovieDetailData(std::shared_ptr<MovieDetailModel> detail);
    // type "1" album, "3" video.
    void setMovieIDAndTypeAndTitleAndAlbumScore(const std::string& movieId, const std::string& type,
                                                const std::string& title, const std::string& score);
    void setShareJujiDetailInfoAndShareUrl(const std::string& text, const std::string& url);
    // YES when the pop-up is on screen afterwards.
    bool show(bool animated);
    void close(bool animated);
    void transitionToBase() { showsShareView_ = false; }
    void transitionToViewShare() { showsShareView_ = true; }

    const std::shared_ptr<MovieDetailModel>& movieDetail() const { return movieDetail_; }
    const std::string& movieId() const { return movieId_; }
    const std::string& movieType() const { return movieType_; }
    const std::string& shareJujiDetailInfo() const { return shareJujiDetailInfo_; }
    const std::string& shareUrl() const { return shareUrl_; }
    bool showsShareView() const { return showsShareView_; }

private:
    std::shared_ptr<MovieDetailModel> movieDetail_;
    std::string movieId_;
    std::string movieType_;
    std::string shareJujiDetailInfo_;
    std::string shareUrl_;
    bool showsShareView_ = false;
};
