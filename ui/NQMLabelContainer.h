#pragma once

// The label container of the player's dark intro panel: the same layout, near-white text (0.937 each).
// Main thread only.

#include "ui/NQLabelContainer.h"

class NQMLabelContainer : public NQLabelContainer {
public:
    NQMLabelContainer();
    explicit NQMLabelContainer(const ui::Rect& frame);

    std::string className() const override { return "NQMLabelContainer"; }
};
