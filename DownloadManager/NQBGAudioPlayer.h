#pragma once
// The keep-alive sound that lets downloads run on while the app is in the background. It is prepared only in
// review mode and only from a looped sound of the bundle; the desktop bundle ships none, so nothing is prepared
// and starting or stopping plays nothing.
//
// Thread: main thread.
class NQBGAudioPlayer {
public:
    bool isPrepared() const { return false; }
    void startPlay() {}
    void stopPlay() {}
};
