#pragma once

// Names of the media notifications and their userInfo keys, holding the platform's names so observers written
// against them match. Movie player notifications are posted by the player (sender = the player) on the main
// thread; the volume notification by the application music player.

namespace media {

inline constexpr char MoviePlayerLoadStateDidChangeNotification[] = "MPMoviePlayerLoadStateDidChangeNotification";
inline constexpr char MoviePlayerPlaybackStateDidChangeNotification[] =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline constexpr char MoviePlayerPlaybackDidFinishNotification[] = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr char MovieDurationAvailableNotification[] = "MPMovieDurationAvailableNotification";
inline constexpr char MovieNaturalSizeAvailableNotification[] = "MPMovieNaturalSizeAvailableNotification";
inline constexpr char MoviePlayerIsAirPlayVideoActiveDidChangeNotification[] =
    "MPMoviePlayerIsAirPlayVideoActiveDidChangeNotification";

// userInfo of the did-finish notification: the reason (MovieFinishReason as an integer) and, for a playback
// error, "error": a dictionary { "code": int, "description": text }.
inline constexpr char MoviePlayerPlaybackDidFinishReasonUserInfoKey[] =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
inline constexpr char MoviePlayerPlaybackDidFinishErrorUserInfoKey[] = "error";

inline constexpr char MusicPlayerControllerVolumeDidChangeNotification[] =
    "MPMusicPlayerControllerVolumeDidChangeNotification";

} // namespace media
