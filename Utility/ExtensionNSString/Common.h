#pragma once

// The size of a text wrapped at word boundaries in the system font. Main thread only (the platform's fonts).

#include "platform/uikit/Geometry.h"

#include <string>

// Width: the smaller of `width` and the measured width, truncated; height: the measured height times the lines
// the measured width needs at `width` (box of `width` x 480). `width` must be above 0.
ui::Size getAutoSizeSizeWithFontWithWidth(const std::string& text, int fontSize, int width);
