#pragma once

// Layout records applied to any view, and the lookup of a direct sub-view by tag. Main thread only.

#include "Utility/Layout/LayoutTools.h"

#include <memory>

// LayoutTools::viewLayoutProperty with the view.
void applyLayoutProperty(const std::shared_ptr<ui::View>& view, layout_property property);
// LayoutTools::viewSuperViewSizeLayoutProperty with the view.
void applyLayoutPropertyWithSuperSizeProperty(const std::shared_ptr<ui::View>& view, ui::Size superSize,
                                              layout_property property);
// The first direct sub-view (in sub-view order) with the tag; null when none. Grandchildren are not searched.
std::shared_ptr<ui::View> findChildWithTag(const ui::View& view, int tag);
