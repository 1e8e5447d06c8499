#pragma once

// ui::Escapable: a modal view (a pop-up, an alert, a sheet, a pop-over) that takes the platform's escape (the
// desktop's Escape key, the system's accessibilityPerformEscape): it dismisses itself as its own cancel or close
// would and answers true; one that stays modal answers true too; false lets the views beneath have it.
// Thread: main thread only.

namespace ui {

class Escapable {
public:
    virtual ~Escapable() = default;
    virtual bool accessibilityPerformEscape() = 0;
};

} // namespace ui
