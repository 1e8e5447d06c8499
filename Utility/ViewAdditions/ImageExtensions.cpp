/*
 * Draws solid and tiled images, makes images stretchable, and lays a blurred cover over a view or
 * lifts it again. blur and unBlur share no variables: unBlur finds the two subviews by the tags -1
 * and -2, so both must use the same values and no other child of the view should carry them. The
 * drawing functions answer null for an empty size before making a context.
 */
#include "Utility/ViewAdditions/ImageExtensions.h"

#include "platform/render/Renderer.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"

#include <cstdlib>

std::shared_ptr<ui::Image> imageWithColorSize(const ui::Color& color, ui::Size size) {
    if (size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    ui::ImageContext context(size);
    context.context().fillRect(ui::Rect(0, 0, size.width, size.height), color);
    return context.image();
}

std::shared_ptr<ui::Image> stretchableImageTopCapHeight(const ui::Image& image, int leftCapWidth, int topCapHeight) {
    const std::string version = ui::Device::currentDevice()->systemVersion();
    if (std::strtod(version.c_str(), nullptr) < 5) {
        return image.stretchableImage(leftCapWidth, topCapHeight);
    }
    const ui::Size size = image.size();
    ui::EdgeInsets insets;
    insets.top = topCapHeight;
    insets.left = leftCapWidth;
    // The insets leave one unit between the caps to stretch: with a height of 20 and a top cap of
    // 9, the bottom is 20 - 9 - 1 = 10, so only the row at 9 stretches.
    insets.bottom = size.height - topCapHeight - 1;
    insets.right = size.width - leftCapWidth - 1;
    return image.resizableImage(insets);
}

std::shared_ptr<ui::Image> tileImage(const ui::Image& image, ui::Size size) {
    if (size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    ui::ImageContext context(size);
    context.context().drawImageTiled(image, ui::Rect(0, 0, size.width, size.height));
    return context.image();
}

std::shared_ptr<ui::Image> tileImageSize(const std::string& name, ui::Size size) {
    if (name.empty()) {
        return nullptr;
    }
    auto image = ui::Image::imageNamed(name);
    return image ? tileImage(*image, size) : nullptr;
}

void blur(ui::View& view) {
    const ui::Rect bounds = view.bounds();
    // The view is rendered before the cover is added, otherwise the cover would be part of its own
    // picture.
    std::shared_ptr<ui::Image> picture = render::Renderer::renderView(view);
    if (picture) {
        picture = picture->gaussianBlur(8);
    }
    if (picture) {
        picture = picture->cropped(ui::Rect(0, 0, bounds.size.width, bounds.size.height));
    }
    auto blurred = std::make_shared<ui::ImageView>(ui::Rect(0, 0, bounds.size.width, bounds.size.height));
    blurred->setImage(picture);
    blurred->setTag(-1);
    view.addSubview(blurred);
    auto veil = std::make_shared<ui::View>(ui::Rect(0, 0, bounds.size.width, bounds.size.height));
    veil->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    veil->setTag(-2);
    // Added after the picture, so the veil lies over it and darkens it.
    view.addSubview(veil);
}

void unBlur(ui::View& view) {
    for (int tag : {-1, -2}) {
        for (const auto& child : view.subviews()) {
            if (child->tag() == tag) {
                child->removeFromSuperview();
                // One removal for each tag: after two calls of blur, one pair stays until unBlur
                // runs again. Leaving here also avoids walking on through children that the
                // removal has just changed.
                break;
            }
        }
    }
}
