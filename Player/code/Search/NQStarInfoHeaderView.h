#pragma once

// The stars a search matched, stacked at the top of the result page: one 245-point panel per star, in the order
// the answer lists them, the card with its works strip for a star with works and the plain card otherwise. The
// panels send their taps to the delegate given here (the result page). Built once per answer; main thread only.

#include "Player/code/Search/NQStarInfoView.h"
#include "platform/uikit/View.h"

#include <memory>
#include <vector>

class NQStarInfoHeaderView : public ui::View {
public:
    using Stars = std::vector<std::shared_ptr<NQSearchStarInfoData>>;

    NQStarInfoHeaderView(const ui::Rect& frame, const Stars& stars,
                         const std::weak_ptr<NQStarInfoAndWorksViewDelegate>& delegate);
    std::string className() const override { return "NQStarInfoHeaderView"; }

    // The stacked panels' height: 245 a star.
    static int heightWithData(const Stars& stars);
};
