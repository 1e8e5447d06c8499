/*
 * Turns a request to open the player into a notification carrying the request's five values.
 */
#include "Player/code/PlayProcess/ViewControllerNavManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

bool ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(
    const std::string& albumId, const std::string& albumType, const std::string& vid, const std::string& title,
    int playFrom) {
    // Observers get the request before the caller gets its answer, and the answer stays false
    // whatever they do with it.
    ns::NotificationCenter::shared()->post(
        kPlayerRequestedNotification, nullptr, {},
        ns::Value::dictionaryOf(
            {{"albumId", albumId}, {"albumType", albumType}, {"vid", vid}, {"title", title}, {"playFrom", playFrom}}));
    return false; // no player in the app yet
}
