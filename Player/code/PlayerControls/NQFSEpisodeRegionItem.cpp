/*
 * Gets a region's video count by passing its list to nq_episode::videoCount.
 */
#include "Player/code/PlayerControls/NQFSEpisodeRegionItem.h"

#include "Player/code/PlayerControls/NQEpisodePaging.h"

int NQFSEpisodeRegionItem::episodeCount() const {
    return nq_episode::videoCount(videoList);
}
