#pragma once

#include <functional>

// Wires the hooks that lower layers declare for calls into higher ones: the alert texts (Utility, ui), the
// album update pushes of the settings and the history table, the no-network prompt, the download tab's badge,
// the download table's lookups, the engine's error log, the button backgrounds' picture cache, the jump
// dispatcher's targets, the account engine's play-history steps and the push's user-record refresh. Called once at
// launch on the main thread, before the app delegate runs; calling it again installs the same hooks.

void installAppHooks();

// What the app delegate runs to keep the cloud play record in step (QiroZazeClientAppDelegate::
// setRecentPlayHistoryUploader): upload the recent play history, then merge the cloud back.
std::function<void()> recentPlayHistoryUploader();
