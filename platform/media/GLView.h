#pragma once

// media::GLView: a view whose layer is a GLLayer (the platform's view with a GL layer class). Its content is the
// newest frame presented into the layer, scaled into the bounds; black before the first present.
// Thread: main thread only.

#include "platform/uikit/View.h"

#include <memory>

namespace media {

class GLLayer;

class GLView : public ui::View {
public:
    explicit GLView(const ui::Rect& frame);
    ~GLView() override;

    std::string className() const override { return "UIView"; }
    GLLayer& glLayer() const;

    void drawContent(ui::GraphicsContext& ctx, const ui::Rect& bounds) override;
};

} // namespace media
