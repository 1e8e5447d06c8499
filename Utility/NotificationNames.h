#pragma once

// Notification names posted in one layer and observed in another: each has its one home here, below all of them.
// A name posted and observed inside one layer stays with its class; one that comes to cross layers moves here.

// The boot screen ended (AppShell's boot view); object "1" when something was shown, "0" when nothing was.
inline constexpr const char* kBootingShowFinishedNotification = "BootingShowFinishedNotification";
// An ad view has its ad (advertising); the ad manager's user info says which view.
inline constexpr const char* kNQAdDidLoadNotification = "NQAdDidLoadNotification";
// The player screen is leaving; pages under it come back.
inline constexpr const char* kExitMoviePlayerNotification = "kExitMoviePlayer";
// A video started in the player: [movie id, vid, kind, position].
inline constexpr const char* kMoviePlayerDidPlayNotification = "moviePlayerDidPlay";
// The player screen finished its movie and is gone (the QR scanner starts its camera again).
inline constexpr const char* kMoviePlayerDidFinishNotification = "moviePlayerDidFinish";
// The player covers the pages (YES) or no longer does (NO).
inline constexpr const char* kNQViewShowDisApperByPlayingNotification = "NQViewShowDisApperByPlayingNotification";
// Whether the player's swipe gestures are enabled, after its style changed.
inline constexpr const char* kGestureIsEnabledDidChangeResolution = "gestureIsEnabledDidChangeResolution";
// The detail pop-up opened or closed over the player.
inline constexpr const char* kNQMovieDetailShowNotification = "NQMovieDetailShowNotification";
inline constexpr const char* kNQMovieDetailCloseNotification = "NQMovieDetailCloseNotification";
// A login finished.
inline constexpr const char* kUserLoginSuccessNotification = "kUserLoginSuccessNotification";
// The user logged out.
inline constexpr const char* kLogoutNotification = "kLogoutNotification";
// The cloud play record changed (play process); pages showing it ask it again.
inline constexpr const char* kRefreshCloudRecordNotification = "NQRefreshCloudRecordNotification";
// A favourite or follow was added or removed (the detail page, the player); lists of them read the table again.
inline constexpr const char* kFavNotifyChanged = "favNotifyChanged";
// Downloads: start the next waiting row (object: a video id to start that one, or none).
inline constexpr const char* kNotifyDownloadNotification = "notifyDownload";
// Downloads: tell whether anything is downloading (the download process answers with its own two names).
inline constexpr const char* kCheckDownloadStatusNotification = "NQCheckDownloadStatusNotification";
// Downloads: pause one video's task; the name is this prefix followed by the vid.
inline constexpr const char* kPauseDownloadNotificationPrefix = "pauseDownload";
// The settings' push switch was turned on (the my page); the app delegate registers for pushes.
inline constexpr const char* kOpenPushNotification = "OpenPush";
// One download finished or was resumed while the download tab is shown (downloads, play process); object: the
// vid. The download centre refreshes that video's tiles.
inline constexpr const char* kDownloadSingleFinishNotification = "downloadSingleFinishForDownloadViewController";
