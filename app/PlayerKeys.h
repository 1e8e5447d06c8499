#pragma once
// The window's keys while the player covers the page, as desktop players have them, each on a control the player
// already has: space presses its pause button, left and right take its seek step back and forth, up and down move
// its volume bar. (Escape reaches the player as the topmost modal view: NQPopMoviePlayerView's escape.)

void installPlayerKeys();
