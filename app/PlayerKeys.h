#pragma once
// The window's keys while the player covers the page, as desktop players have them, each on a control the player
// already has: Escape takes the player's own back step instead of popping a page hidden beneath it; space presses
// its pause button, left and right take its seek step back and forth, up and down move its volume bar.

void installPlayerKeys();
