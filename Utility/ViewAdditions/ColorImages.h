#pragma once

// Images made from colours and paths, resized and recoloured images, pattern colours and a random colour.
// Images are drawn at scale 1. Main thread only (randomColor: any thread).

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>

namespace ui {
class BezierPath;
class Image;
} // namespace ui

// One shared 1 x 1 clear image, made on first use.
std::shared_ptr<ui::Image> clearImage();
std::shared_ptr<ui::Image> imageByResizingToSize(const ui::Image& image, ui::Size size);
// The image's shape (its alpha as a mask) filled with the colour.
std::shared_ptr<ui::Image> imageByFilledWithColor(const ui::Image& image, const ui::Color& color);
// An image of the path's bounds size: filled with fillColor, then stroked with strokeColor (each when given).
std::shared_ptr<ui::Image> imageWithBezierPathColorBackgroundColor(const ui::BezierPath& path,
                                                                   const ui::Color* strokeColor,
                                                                   const ui::Color* fillColor);
// The path's own image: imageWithBezierPathColorBackgroundColor with the path; the one-colour forms leave the
// other colour out.
std::shared_ptr<ui::Image> imageWithStrokeColorFillColor(const ui::BezierPath& path, const ui::Color* strokeColor,
                                                         const ui::Color* fillColor);
std::shared_ptr<ui::Image> imageWithStrokeColor(const ui::BezierPath& path, const ui::Color& strokeColor);
std::shared_ptr<ui::Image> imageWithFillColor(const ui::BezierPath& path, const ui::Color& fillColor);
std::shared_ptr<ui::Image> imageOfSize(const ui::Color& color, ui::Size size);
// imageOfSize 1 x 1.
std::shared_ptr<ui::Image> imageOfColor(const ui::Color& color);
// A colour that repeats the image; patternColorNamed uses the named bundle image.
ui::Color patternColor(const std::shared_ptr<ui::Image>& image);
ui::Color patternColorNamed(const std::string& name);
// Opaque; each component a fresh random integer modulo 100001 divided by 100001.
ui::Color randomColor();
