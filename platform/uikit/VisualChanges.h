#pragma once

// Who is told which view changed what it shows: View::noteVisualChange passes the view to the observer set here
// (the renderer, which redraws only the rectangles of changed views). One observer; null to stop. Main thread only.

namespace ui {

class View;

using VisualChangeObserver = void (*)(const View* changed);
void setVisualChangeObserver(VisualChangeObserver observer);

} // namespace ui
