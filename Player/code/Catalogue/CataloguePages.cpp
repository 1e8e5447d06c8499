#include "Player/code/Catalogue/CataloguePages.h"

#include "ui/NQAlertView.h"

namespace catalogue {

void showNoNetworkState(std::shared_ptr<NQAlertView>& alert, std::weak_ptr<ui::AlertViewDelegate> delegate,
                        const std::shared_ptr<ui::View>& requestFailView) {
    if (alert && !alert->isVisible())
        alert.reset(); // dismissed without a tap (the page went off screen)
    if (!alert) {
        alert = NQAlertView::alertWithIdentifier(kNoNetworkAlertId, std::move(delegate), std::string("确定"), {});
        if (alert)
            alert->show();
    }
    if (requestFailView) {
        requestFailView->setHidden(false);
        if (auto parent = requestFailView->superview())
            parent->bringSubviewToFront(requestFailView.get());
    }
}

void forgetAlert(std::shared_ptr<NQAlertView>& alert, const ui::AlertView& tapped) {
    if (alert.get() != &tapped)
        return;
    alert->setDelegate({});
    alert.reset();
}

} // namespace catalogue
