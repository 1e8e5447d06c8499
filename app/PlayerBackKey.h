#pragma once
// Escape (the window's back key) while the player is on screen: it takes the player's own back step instead of
// popping a page hidden beneath it.

void installPlayerBackKey();
