#pragma once

// NQMediaPlyerDelegate: the receiver of the software player's numbered events (the engine's MEDIA_* values).
// Called on the thread that emits the event: the prepare, cache, render or video decoder thread, or the caller's.

class NQMediaPlayer;

class NQMediaPlyerDelegate {
public:
    virtual ~NQMediaPlyerDelegate() = default;
    virtual void NQMediaPlyerEventExt1Ext2(NQMediaPlayer* player, int event, int ext1, int ext2) {
        (void)player;
        (void)event;
        (void)ext1;
        (void)ext2;
    }
};
