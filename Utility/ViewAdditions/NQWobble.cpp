/*
 * Builds two endless animations, attaches them to a view's layer or takes them off again, and
 * separately draws rounded rectangles as images. Starting and stopping share the two key
 * constants, which is how the stop finds what the start added.
 */
#include "Utility/ViewAdditions/NQWobble.h"

#include "platform/uikit/Animation.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/View.h"

std::shared_ptr<ui::KeyframeAnimation> NQWobble::wobbleRotationAnimation() {
    auto animation = ui::KeyframeAnimation::animationWithKeyPath("transform.rotation");
    animation->setValues({-0.0314159, 0.0314159});
    animation->setDuration(0.1);
    animation->setAutoreverses(true);
    animation->setRepeatCount(ui::kRepeatForever);
    animation->setAdditive(true);
    return animation;
}

// A full cycle takes 0.16 s against 0.2 s for the rotation, so the two only line up again every
// 0.8 s and the movement looks less regular.
std::shared_ptr<ui::KeyframeAnimation> NQWobble::wobbleTranslationYAnimation() {
    auto animation = ui::KeyframeAnimation::animationWithKeyPath("transform.translation.y");
    animation->setValues({-0.5, 0.5});
    animation->setDuration(0.08);
    animation->setAutoreverses(true);
    animation->setRepeatCount(ui::kRepeatForever);
    animation->setAdditive(true);
    return animation;
}

void NQWobble::startWobble(ui::View& view) {
    view.layer()->addAnimation(wobbleRotationAnimation(), kRotationKey);
    view.layer()->addAnimation(wobbleTranslationYAnimation(), kTranslationKey);
}

void NQWobble::stopWobble(ui::View& view) {
    view.layer()->removeAnimation(kRotationKey);
    view.layer()->removeAnimation(kTranslationKey);
}

// A size without area gives nullptr, whereas a null colour still gives an image of the requested
// size.
std::shared_ptr<ui::Image> NQWobble::roundedImageWithSizeColorRadius(ui::Size size, const ui::Color* color,
                                                                     double radius) {
    if (size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    ui::ImageContext context(size);
    if (color) {
        const ui::Rect rect(0, 0, size.width, size.height);
        context.context().fillRoundedRect(rect, radius, *color);
        context.context().strokeRoundedRect(rect, radius, *color, 1);
    }
    return context.image();
}
