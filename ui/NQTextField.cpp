#include "ui/NQTextField.h"

#include "platform/uikit/Device.h"
#include "platform/uikit/GraphicsContext.h"

#include <cmath>
#include <cstdlib>

namespace {

// How far the placeholder is lowered in a field of this height: the platform's system 7 drew placeholders from
// the top of their rectangle, 15 points above the typed text's line in a 46-point field.
double lowering(double height) {
    const std::string version = ui::Device::currentDevice()->systemVersion();
    return std::strtod(version.c_str(), nullptr) >= 7 ? std::trunc(height - 46 + 15) : 0;
}

} // namespace

ui::Rect NQTextField::placeholderRectForBounds(const ui::Rect& bounds) const {
    return {bounds.origin.x, bounds.origin.y + lowering(bounds.size.height), bounds.size.width - 10,
            bounds.size.height};
}

void NQTextField::drawPlaceholderInRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    // Our text field already centres the placeholder's line in the field, which is what the lowering did for the
    // top-aligned drawing of system 7; take it back out so the placeholder stays on the typed text's line.
    ui::Rect line = rect;
    line.origin.y -= lowering(bounds().size.height);
    ctx.drawText(placeholder(), line, font(), ui::Color::colorWithWhiteAlpha(223.0 / 255, 1), textAlignment(),
                 ui::LineBreakMode::TailTruncation, 1);
}
