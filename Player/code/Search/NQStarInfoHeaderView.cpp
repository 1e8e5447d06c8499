/*
 * Stacks one panel per matched star, and can work out the stack's height without building it. Both
 * passes skip null stars and take the height from the same test for works, so the two agree; a
 * change to one has to be made in the other.
 */
#include "Player/code/Search/NQStarInfoHeaderView.h"

#include "platform/uikit/Screen.h"

namespace {

bool hasWorks(const NQSearchStarInfoData& star) {
    return star.works() && !star.works()->empty();
}

int panelHeight(const NQSearchStarInfoData& star) {
    return hasWorks(star) ? NQStarInfoAndWorksView::height() : NQStarInfoView::height();
}

} // namespace

NQStarInfoHeaderView::NQStarInfoHeaderView(const ui::Rect& frame, const Stars& stars,
                                           const std::weak_ptr<NQStarInfoAndWorksViewDelegate>& delegate)
    : ui::View(frame) {
    // The landscape width: the long side of the screen.
    const double width = ui::Screen::mainScreen()->bounds().size.height;
    // y moves on only for a star that got a panel: with 245-point panels and a null second star of
    // three, the panels start at 0 and 245 and the height is 490.
    double y = 0;
    for (const auto& star : stars) {
        if (!star) {
            continue;
        }
        const double height = panelHeight(*star);
        const ui::Rect panelFrame{0, y, width, height};
        if (hasWorks(*star)) {
            addSubview(ns::make<NQStarInfoAndWorksView>(panelFrame, star, delegate));
        } else {
            auto card = ns::make<NQStarInfoView>(panelFrame, star);
            card->setDelegate(delegate);
            addSubview(card);
        }
        y += height;
    }
}

int NQStarInfoHeaderView::heightWithData(const Stars& stars) {
    int height = 0;
    for (const auto& star : stars) {
        if (star) {
            height += panelHeight(*star);
        }
    }
    return height;
}
