#pragma once

// Rarely used image operations: halves of an image, a rotated copy, stacked rotated copies and a stamped
// corner text. Main thread only.

#include "platform/uikit/Geometry.h"

#include <array>
#include <memory>
#include <string>

namespace ui {
class Image;
}

// Two images of the full size at the screen's scale: the left half only, then the right half only.
std::array<std::shared_ptr<ui::Image>, 2> splitImageIntoTwoParts(const ui::Image& image);
// As large as the rotated bounding box, the image drawn rotated about the centre.
std::shared_ptr<ui::Image> imageRotatedByDegrees(const ui::Image& image, double degrees);
// The image rotated by -2 and -6 degrees and itself, centred one above the other, on the largest canvas.
std::shared_ptr<ui::Image> imageStackTest1(const ui::Image& image);
// The same stack drawn by rotating the context, on the largest rotated bounding size.
std::shared_ptr<ui::Image> imageStackTest2(const ui::Image& image);
// When text is given and rect (x, y, width, height) lies inside the image: a copy with a red triangle
// (x, y), (x, height), (width, y) and the text in white 20-point type clipped to rect; else the image itself.
std::shared_ptr<ui::Image> makeTextImageAddedStringSubTextRect(const std::shared_ptr<ui::Image>& image,
                                                               const std::string* text, const ui::Rect& rect);
