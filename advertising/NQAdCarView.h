#pragma once

// One page of the car showcase: the car picture with a row of draggable parts under it, colour samples (kind 1)
// or interior parts (any other kind). A part let go over the car shows the car picture of that part; every part
// slides back to its place. The parts react to the drag as NQAdDragFeedback says.
//
// Thread: main thread only.

#include "advertising/NQDragView.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Control.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

// The reactions to a part's drag that the showcase's car pages and the car ad share: the part fades while it is
// dragged, grows and fades more over the car and shrinks back when it leaves it.
class NQAdDragFeedback : public NQDragViewDelegate {
public:
    void NQDragViewBeganDragging(NQDragView* view) override;
    void NQDragViewEnteredTarget(NQDragView* view) override;
    void NQDragViewLeftTarget(NQDragView* view) override;
    void NQDragViewEndedDragging(NQDragView* view) override;
};

class NQAdCarView : public ui::Control, public ns::Object, public NQAdDragFeedback {
public:
    static constexpr int kColourKind = 1;
    static constexpr int kFirstPartTag = 100;

    NQAdCarView(const ui::Rect& frame, int kind, int number);
    std::string className() const override { return "NQAdCarView"; }

    const std::shared_ptr<ui::ImageView>& adImageView() const { return adImageView_; }
    int adType() const { return adType_; }
    int adNumber() const { return adNumber_; }
    // The part of index i (0-based), or null.
    std::shared_ptr<NQDragView> partAt(int index);

    void NQDragViewDidInter(NQDragView* view) override;

protected:
    void didMake() override;

private:
    std::string carPicture(int number) const;

    std::shared_ptr<ui::ImageView> adImageView_;
    int adType_ = 0;
    int adNumber_ = 0;
};
