#pragma once

// Image helpers: solid-colour images, stretchable images by system version, tiles; and the blurred overlay of
// a view. Images are drawn at scale 1. Main thread only.

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>

namespace ui {
class Image;
class View;
} // namespace ui

std::shared_ptr<ui::Image> imageWithColorSize(const ui::Color& color, ui::Size size);
// Below system 5 the platform's caps; from 5 on cap insets top, left, height - top - 1, width - left - 1.
std::shared_ptr<ui::Image> stretchableImageTopCapHeight(const ui::Image& image, int leftCapWidth, int topCapHeight);
// Copies of the image at its own size tiled from (0, 0) over size.
std::shared_ptr<ui::Image> tileImage(const ui::Image& image, ui::Size size);
// Null for an empty name; else tileImage of the named image.
std::shared_ptr<ui::Image> tileImageSize(const std::string& name, ui::Size size);

// Overlays the view with a blurred picture of itself (tag -1) and a black veil at 0.5 (tag -2).
void blur(ui::View& view);
// Removes one overlay of each tag.
void unBlur(ui::View& view);
