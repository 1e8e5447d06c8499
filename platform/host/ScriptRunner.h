#pragma once

// host::ScriptRunner: plays a text script against the app's key window, one command a line:
//   tap X Y                      a one-finger tap
//   drag X1 Y1 X2 Y2 [SECONDS]   press, move in 1/60-s steps, lift (0.3 s by default)
//   drag2 X1 Y1 X2 Y2 [SECONDS]  the same with two fingers side by side (a two-finger swipe)
//   drag-until SECONDS X1 Y1 X2 Y2 TEXT
//                                slow drags (1 s each, the list watched for a second after each) until a visible
//                                view shows TEXT; fails after SECONDS
//   type TEXT                    text to the first responder
//   key NAME                     return, backspace, tab, escape, left, right, up, down, home, end, space (as in
//                                the window: escape that no editor takes goes back, others reach the app's keys)
//   wait SECONDS                 lets the loop clock run
//   snapshot FILE.png|FILE.jpg   the landscape presentation, through render::Renderer, in the extension's format
//   dump                         the view tree, one line a view (class, frame, hidden, alpha, tag, texts)
//   expect-text TEXT             fails unless a visible view shows a text containing TEXT
//   expect-no-text TEXT          fails when one does
//   wait-for SECONDS TEXT        lets the loop clock run until a visible view shows TEXT; fails after SECONDS
//   wait-for-no SECONDS TEXT     the same until no visible view shows TEXT
//   wait-for-view SECONDS CLASS  the same until a visible view of CLASS (its name in dump) is in the tree
//   wait-for-no-view SECONDS CLASS
//                                the same until none is
//   wait-for-touch SECONDS X Y CLASS
//                                the same until a touch at X Y would reach a view of CLASS (the view hit or one
//                                holding it); a tap on the next line lands before the loop runs again
//   shake                        a shake to the first responder (else the window)
//   rotate 3|4                   the device turns to landscape left (3) or right (4); the interface follows
//                                (the loop clock runs through its 0.4-s turn)
//   background / foreground      the application leaves for the background / comes back and becomes active
// SECONDS are at most 3600. Blank lines and lines starting with '#' are skipped. Coordinates are in the 1024 x 768
// landscape presentation and are mapped into the portrait window as window input is. A failing line stops the script.
// A run stopped from outside (SIGTERM, SIGINT, SIGHUP: a time limit, Ctrl+C) or ended by a sanitizer's report says
// on stderr which line it was running before it goes.
// Main thread only; the loop runs between and inside commands.

#include "platform/uikit/Geometry.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace ui {
class Window;
}

namespace host {

// Exit codes of a script run.
enum ScriptStatus : int { ScriptOk = 0, ScriptExpectationFailed = 1, ScriptError = 2 };

class ScriptRunner {
public:
    struct Hooks {
        std::function<std::shared_ptr<ui::Window>()> window; // the window commands act on
        std::function<void(double seconds)> elapse;          // lets the loop clock run this long
        std::function<bool(const std::string& path)> snapshot;
    };

    ScriptRunner(Hooks hooks, std::ostream& out, std::ostream& err);

    // Runs every line; answers the status of the first failing line, or ScriptOk.
    int run(std::istream& script, const std::string& name = "script");
    // One command; `where` prefixes error messages.
    int runLine(const std::string& line, const std::string& where = "script");

    // The texts of visible views (hidden, transparent or with such an ancestor: skipped), depth first.
    static std::vector<std::string> visibleTexts(const ui::Window& window);

private:
    int fail(int status, const std::string& where, const std::string& message);
    void touch(int phase, double x, double y);
    void twoFingers(int phase, double x, double y);
    void drag(bool twoFingered, ui::Point from, ui::Point to, double seconds);

    Hooks hooks_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace host
