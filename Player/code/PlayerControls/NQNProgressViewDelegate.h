#pragma once

// Drag reports of the progress bar, times in seconds. Called whenever a delegate is set, without asking first:
// every delegate implements all three. The bar never seeks: the delegate does, on the end report.

class NQNProgressView;

class NQNProgressViewDelegate {
public:
    virtual ~NQNProgressViewDelegate() = default;
    virtual void touchesBeganWithPoint(NQNProgressView* sender, double seconds) = 0;
    virtual void touchesMovedWithPoint(NQNProgressView* sender, double seconds) = 0;
    virtual void touchesEndedWithPoint(NQNProgressView* sender, double seconds) = 0;
};
