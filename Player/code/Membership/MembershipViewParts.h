#pragma once
// Small view parts the membership pages share.
//
// Thread: main thread only.
#include "platform/uikit/Color.h"
#include "platform/uikit/Label.h"

#include <memory>
#include <string>

namespace membership_views {

// A clear label in the system font of `fontSize`, of the size its text measures, at the origin.
std::shared_ptr<ui::Label> fittedLabel(const std::string& text, double fontSize, const ui::Color& colour,
                                       ui::TextAlignment alignment);

} // namespace membership_views
