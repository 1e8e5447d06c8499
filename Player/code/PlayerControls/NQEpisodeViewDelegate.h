#pragma once

// What the half-screen episode view tells its delegate (the panel behind the player). Main thread, inside the
// touch dispatch.

class NQEpisodeView;

class NQEpisodeViewDelegate {
public:
    virtual ~NQEpisodeViewDelegate() = default;

    // Another page tab was tapped; the highlight moves with the next refresh, once that page has arrived.
    virtual void episodeViewDidSelectTabAtIndex(NQEpisodeView* view, int pageIndex) = 0;
    // An episode was tapped: its position within the loaded page (the host checks it against the page's count).
    virtual void episodeViewDidSelectItemAtIndex(NQEpisodeView* view, int index) = 0;
};
