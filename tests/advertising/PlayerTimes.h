#pragma once

// The player's side of a shown ad in tests: where the ad and the film are, as the test sets them.

#include "advertising/VHMClientInfo.h"

struct PlayerTimes : VHMPlayerStatusDelegate {
    double ad = 0;
    double video = 0;
    double adCurrentTime() override { return ad; }
    double videoCurrentTime() override { return video; }
};
