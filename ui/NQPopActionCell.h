#pragma once

// NQPopActionCell: the look shared by the action pop-ups (NQCustomActionSheet's list, NQCustomAlertView's row):
// an opaque dark rounded panel and clear action cells with a centred white title and half-white separator lines.
//
// Thread: main thread only, like the views.

#include "platform/uikit/Color.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace nq_pop {

// Clips, darkens and rounds the pop-up's panel.
void styleActionPanel(ui::View& panel);
// A new action cell: clear backgrounds, no selection look, the title centred in white at fontSize.
std::shared_ptr<ui::TableViewCell> makeActionCell(const char* identifier, double fontSize);
// The colour of the lines between actions.
ui::Color actionLineColor();
// Empty for an index outside the list.
std::string actionTitleAt(const std::vector<std::string>& titles, int index);

} // namespace nq_pop
