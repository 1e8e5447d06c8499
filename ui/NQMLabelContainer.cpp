/*
 * Hands the base container a fixed text colour and adds nothing else.
 */
#include "ui/NQMLabelContainer.h"

NQMLabelContainer::NQMLabelContainer() : NQMLabelContainer(ui::Rect()) {}

NQMLabelContainer::NQMLabelContainer(const ui::Rect& frame) : NQLabelContainer(frame, ui::Color(0.937, 0.937, 0.937)) {}
