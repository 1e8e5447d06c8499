#pragma once

// Touch reports of an NQImageView. Each is optional: the default does nothing, so a delegate that does not
// answer a report swallows that touch. Called on the main thread.

class NQImageView;

class NQImageViewDelegate {
public:
    virtual ~NQImageViewDelegate() = default;
    virtual void NQImageViewTouchBegin(NQImageView* /*view*/) {}
    virtual void NQImageViewTouchEnd(NQImageView* /*view*/) {}
    virtual void NQImageViewTouchCancel(NQImageView* /*view*/) {}
};
