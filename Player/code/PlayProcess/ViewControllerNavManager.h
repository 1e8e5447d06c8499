#pragma once

// The app's entry into its pop-up player. The player is not part of the app yet: opening it answers "not
// available" and posts kPlayerRequestedNotification (user info: albumId, albumType, vid, title, playFrom), so the
// caller's request is visible, and nothing is shown.
//
// Thread: main thread; the notification is posted synchronously on it.

#include <string>

class ViewControllerNavManager {
public:
    static constexpr const char* kPlayerRequestedNotification = "ViewControllerNavManagerPlayerRequested";

    ViewControllerNavManager() = delete;

    // Opens the pop-up player for the album or video. Answers whether a player was opened (never, for now).
    static bool navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(const std::string& albumId,
                                                                                         const std::string& albumType,
                                                                                         const std::string& vid,
                                                                                         const std::string& title,
                                                                                         int playFrom);
};
