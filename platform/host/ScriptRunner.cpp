/*
 * Plays a text script into the running app, one command per line, and stops at the first line that
 * fails. run() numbers and publishes each line, and runLine() parses it and acts through the hooks
 * for the window, the passing of time and snapshots. Gestures and waits are cut into short slices
 * of loop time, so timers and animations proceed between touches and checks. Two static line
 * buffers and an atomic index let a stop signal or a sanitizer report name the line that was
 * running; they are shared by the whole process, so runs must not overlap.
 */
#include "platform/host/ScriptRunner.h"

#include "platform/foundation/RunLoop.h"
#include "platform/host/WindowInput.h"
#include "platform/network/SystemReachability.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Window.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

namespace host {

namespace {

constexpr double kTapHold = 0.05;
// Both the spacing of a drag's moves and the interval at which the waiting commands look again.
constexpr double kStep = 1.0 / 60;
constexpr double kDefaultDrag = 0.3;
constexpr double kSearchDrag = 1.0;   // drag-until's drags: slow, so a list moves about their length and no further
constexpr double kSearchSettle = 1.0; // and the time a list is watched coming to rest after each
constexpr double kLongestWait = 3600; // a script's waits and drags: beyond this, a typing slip rather than a wish
constexpr double kTurn = 0.4;         // the application's rotation

std::string trim(const std::string& s) {
    auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return {};
    }
    auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// Numbers of a command; false when one is missing, malformed or not finite.
bool numbers(std::istringstream& in, std::vector<double>& out, std::size_t required, std::size_t optional = 0) {
    // Reads to the end of the stream, so surplus words count too: "tap 1 2 3" gives three numbers
    // where two are allowed and is refused.
    std::string word;
    while (in >> word) {
        try {
            std::size_t used = 0;
            double v = std::stod(word, &used);
            // stod stops at the first character it cannot use, so "12px" would pass as 12;
            // comparing the used length with the word's refuses it. stod also accepts "nan" and
            // "inf", hence the finite test.
            if (used != word.size() || !std::isfinite(v)) {
                return false;
            }
            out.push_back(v);
        } catch (...) {
            // stod throws both for a word that is no number and for one out of a double's range,
            // such as 1e999.
            return false;
        }
    }
    return out.size() >= required && out.size() <= required + optional;
}

// Gathers texts parent first, then children in subview order. A hidden or almost transparent view
// ends the descent, so its children are left out even if they are visible in themselves; this
// holds for the window at the root as well.
void collectTexts(const ui::View& view, std::vector<std::string>& texts) {
    if (view.isHidden() || view.alpha() < 0.01) {
        return;
    }
    for (const auto& text : view.displayedTexts()) {
        texts.push_back(text);
    }
    for (const auto& child : view.subviews()) {
        collectTexts(*child, texts);
    }
}

// Matches a part of one view's text, with case significant: "Page 2" is found in "Page 2 of 3",
// but not when "Page" and "2" are separate texts.
bool showsText(const ui::Window& window, const std::string& text) {
    std::vector<std::string> texts;
    collectTexts(window, texts);
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(text) != std::string::npos; });
}

// Searches depth first with the same visibility rule as collectTexts(). The class name must match
// in full, and the root itself can be the match.
bool hasVisibleView(const ui::View& view, const std::string& className) {
    if (view.isHidden() || view.alpha() < 0.01) {
        return false;
    }
    if (view.className() == className) {
        return true;
    }
    for (const auto& child : view.subviews()) {
        if (hasVisibleView(*child, className)) {
            return true;
        }
    }
    return false;
}

// The line a run is on, for a stop from outside: two buffers, the one published read by the signal handler, which
// may only copy bytes out.
constexpr std::size_t kLineBytes = 512;
char gLines[2][kLineBytes];
// Index of the published buffer in gLines, or -1 while no line is running. The signal handler
// loads it, and only a lock-free atomic may be used there, which the assertion below enforces.
std::atomic<int> gLine{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void publishLine(const std::string& where, const std::string& command) {
    // Picks the buffer that is not published: -1 and 1 lead to 0, and 0 leads to 1. A signal that
    // arrives during the copy therefore still finds the previous line whole.
    const int next = gLine.load() == 0 ? 1 : 0;
    const std::string text = where + ": " + command;
    // Longer lines are cut to 511 bytes, which leaves room for the terminating zero that
    // writeAll() relies on.
    const std::size_t n = std::min(text.size(), kLineBytes - 1);
    std::memcpy(gLines[next], text.data(), n);
    gLines[next][n] = '\0';
    // Must come last: from here on a handler may read the new buffer.
    gLine.store(next);
}

// Uses write() directly because stream output is not allowed in a signal handler. A write may take
// only part of the text, so the loop goes on from where it stopped; an error ends it.
void writeAll(const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) {
            return;
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void sayWhere(const char* how) {
    const int line = gLine.load();
    if (line < 0) {
        return;
    }
    writeAll(gLines[line]);
    writeAll(": ");
    writeAll(how);
    writeAll("\n");
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Entry i holds the former action of kStopSignals[i]. There is a single set, so only one
// StopReport may be alive at a time.
struct sigaction gPrevious[std::size(kStopSignals)];

// The signal is blocked while its own handler runs, so the raised copy waits until this returns
// and then meets the default action, which ends the process. The parent sees a death by that
// signal instead of an ordinary exit code.
void onStop(int signal) {
    sayWhere(signal == SIGTERM  ? "stopped here (SIGTERM)"
             : signal == SIGINT ? "stopped here (SIGINT)"
                                : "stopped here (SIGHUP)");
    // The signal's own end, so the status still says how the run ended.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onSanitizerDeath() {
    sayWhere("the sanitizer's report above ended the run here");
}

} // namespace

// Weak, so the program links without a sanitizer runtime; the address is then null, and StopReport
// tests it before each call.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// The handlers while a script runs; the previous ones come back after it.
class StopReport {
public:
    StopReport() {
        struct sigaction action {};
        action.sa_handler = onStop;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            ::sigaction(kStopSignals[i], &action, &gPrevious[i]);
        }
        if (__sanitizer_set_death_callback) {
            __sanitizer_set_death_callback(onSanitizerDeath);
        }
    }
    ~StopReport() {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
        }
        if (__sanitizer_set_death_callback) {
            __sanitizer_set_death_callback(nullptr);
        }
        // Cleared only after the handlers are back, so a stop that arrives while they are being
        // replaced can still name its line.
        gLine.store(-1);
    }
    StopReport(const StopReport&) = delete;
    StopReport& operator=(const StopReport&) = delete;
};

} // namespace

ScriptRunner::ScriptRunner(Hooks hooks, std::ostream& out, std::ostream& err)
    : hooks_(std::move(hooks)), out_(out), err_(err) {}

std::vector<std::string> ScriptRunner::visibleTexts(const ui::Window& window) {
    std::vector<std::string> texts;
    collectTexts(window, texts);
    return texts;
}

// Hands the status back, so a caller can report and return in one statement. The message is
// flushed at once, behind the script's name and line number.
int ScriptRunner::fail(int status, const std::string& where, const std::string& message) {
    err_ << where << ": " << message << "\n";
    err_.flush();
    return status;
}

// Asks for the window anew at each phase, so a long drag follows whatever window the hook answers
// at that moment. The script's coordinates are those of the presentation and are converted to the
// window's here; without a window the touch is dropped.
void ScriptRunner::touch(int phase, double x, double y) {
    auto window = hooks_.window ? hooks_.window() : nullptr;
    if (!window) {
        return;
    }
    ui::Point p = window->pointFromPresentation({x, y});
    ui::dispatchTouch(window, 0, static_cast<ui::TouchPhase>(phase), p);
}

// Unlike touch(), passes the point on in presentation coordinates, without converting it here.
void ScriptRunner::twoFingers(int phase, double x, double y) {
    auto window = hooks_.window ? hooks_.window() : nullptr;
    if (!window) {
        return;
    }
    twoFingerTouch(window, static_cast<ui::TouchPhase>(phase), {x, y});
}

void ScriptRunner::drag(bool twoFingered, ui::Point from, ui::Point to, double seconds) {
    // Two fingers lie side by side, kFingerGap apart, and move together.
    auto fingers = [&](ui::TouchPhase phase, double x, double y) {
        if (twoFingered) {
            twoFingers(static_cast<int>(phase), x, y);
        } else {
            touch(static_cast<int>(phase), x, y);
        }
    };
    // One step per sixtieth of a second: the default 0.3 s gives 18. The minimum of 2 keeps the
    // divisions below from dividing by zero and gives even a drag of 0 s a midpoint and an end.
    const int steps = std::max(2, static_cast<int>(std::lround(seconds / kStep)));
    fingers(ui::TouchPhase::Began, from.x, from.y);
    for (int i = 1; i <= steps; ++i) {
        // Time passes before each move, so the moves are spread over the whole duration instead of
        // arriving together with the first touch.
        if (hooks_.elapse) {
            hooks_.elapse(seconds / steps);
        }
        // The fraction of the way covered: from x 100 to x 200 in 18 steps, step 9 is at 150 and
        // step 18 at 200, where the touch then ends.
        const double t = static_cast<double>(i) / steps;
        fingers(ui::TouchPhase::Moved, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    }
    fingers(ui::TouchPhase::Ended, to.x, to.y);
    // Lets the loop run what the release has made ready before the next command looks at the app.
    if (hooks_.elapse) {
        hooks_.elapse(0);
    }
}

int ScriptRunner::run(std::istream& script, const std::string& name) {
    // Lives for the whole run, so every way out of this function restores the former signal
    // handlers.
    const StopReport report;
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines count too, so the reported number is the one an editor shows.
        ++number;
        const std::string where = name + ":" + std::to_string(number);
        // Published before the line runs, so that a stop during a long wait names that wait.
        publishLine(where, trim(line));
        int status = runLine(line, where);
        if (status != ScriptOk) {
            return status;
        }
    }
    return ScriptOk;
}

// Splits the line into its first word and the trimmed remainder. Commands with numbers read them
// from args, while those that take a text, path or name use rest, which keeps its inner blanks.
// Each branch either returns a failure or falls through to ScriptOk at the end.
int ScriptRunner::runLine(const std::string& rawLine, const std::string& where) {
    std::string line = trim(rawLine);
    if (line.empty() || line[0] == '#') {
        return ScriptOk;
    }
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::string rest;
    std::getline(in, rest);
    rest = trim(rest);
    std::istringstream args(rest);
    auto elapse = [this](double seconds) {
        if (hooks_.elapse) {
            hooks_.elapse(seconds);
        }
    };
    // Asked once per line and kept: a waiting command goes on checking this window, whereas
    // touch() asks again for each phase.
    auto window = hooks_.window ? hooks_.window() : nullptr;
    // A command that dereferences window must be listed here, as the branches below do not test it
    // again. "key" is not listed and passes window on even when it is null.
    bool needsWindow = command == "tap" || command == "drag" || command == "drag2" || command == "drag-until" ||
                       command == "dump" || command == "snapshot" || command == "expect-text" ||
                       command == "expect-no-text" || command == "wait-for" || command == "wait-for-no" ||
                       command == "wait-for-view" || command == "wait-for-no-view" || command == "wait-for-touch" ||
                       command == "shake";
    if (needsWindow && !window) {
        return fail(ScriptError, where, command + ": the app has no window");
    }

    std::vector<double> v;
    if (command == "tap") {
        if (!numbers(args, v, 2)) {
            return fail(ScriptError, where, "usage: tap X Y");
        }
        touch(static_cast<int>(ui::TouchPhase::Began), v[0], v[1]);
        // Holds the touch for 0.05 s of loop time, so whatever falls due while the finger is down
        // runs before the release.
        elapse(kTapHold);
        touch(static_cast<int>(ui::TouchPhase::Ended), v[0], v[1]);
        elapse(0);
    } else if (command == "drag" || command == "drag2") {
        // Four or five numbers are accepted, and the fifth is looked at only when present: "drag
        // 10 200 10 50" takes the default 0.3 s.
        if (!numbers(args, v, 4, 1) || (v.size() == 5 && (v[4] < 0 || v[4] > kLongestWait))) {
            return fail(ScriptError, where, "usage: " + command + " X1 Y1 X2 Y2 [SECONDS] (at most 3600 s)");
        }
        drag(command == "drag2", {v[0], v[1]}, {v[2], v[3]}, v.size() == 5 ? v[4] : kDefaultDrag);
    } else if (command == "drag-until") {
        // The seconds and points come first: the text may hold blanks.
        double limit = -1;
        ui::Point from, to;
        std::string text;
        // The order of the tests matters: getline runs only after all five numbers were read, and
        // then takes the remainder of the line, blanks included. The assignment to text happens
        // inside this condition.
        if (!(args >> limit >> from.x >> from.y >> to.x >> to.y) || !std::isfinite(limit) || limit < 0 ||
            limit > kLongestWait || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
            !std::isfinite(to.y) || (std::getline(args, text), trim(text).empty())) {
            return fail(ScriptError, where, "usage: drag-until SECONDS X1 Y1 X2 Y2 TEXT (at most 3600 s)");
        }
        text = trim(text);
        // As a user looks for a row: drag, watch the list come to rest, and drag again while it is not there. A
        // list whose next page is on its way bounces at its end until the page comes.
        for (double waited = 0; !showsText(*window, text);) {
            // Comes after the loop's own look for the text, so a text already there passes even
            // with a limit of 0. The limit is checked only between rounds of about 2 s each: with
            // 5, drags start at about 0, 2 and 4 s, and the failure comes at about 6 s.
            if (waited >= limit) {
                return fail(ScriptExpectationFailed, where,
                            "no visible view showed \"" + text + "\" within " + std::to_string(std::lround(limit)) +
                                " s of drags");
            }
            drag(false, from, to, kSearchDrag);
            waited += kSearchDrag;
            // Looks again after every step and stops as soon as the text shows. The drag itself is
            // not interrupted, so a text that only passes by during it goes unnoticed.
            for (double settled = 0; settled < kSearchSettle && !showsText(*window, text); settled += kStep) {
                elapse(kStep);
                waited += kStep;
            }
        }
    } else if (command == "type") {
        // rest has been trimmed, so blanks at either end of the typed text are lost while inner
        // ones stay.
        if (rest.empty()) {
            return fail(ScriptError, where, "usage: type TEXT");
        }
        if (!ui::sendText(rest)) {
            return fail(ScriptError, where, "type: nothing takes text (no first responder)");
        }
        elapse(0);
    } else if (command == "key") {
        ui::Key key;
        if (!ui::keyFromName(rest, &key)) {
            return fail(ScriptError, where, "key: unknown key \"" + rest + "\"");
        }
        // As in the window: Escape nobody edits with is the platform's back, other keys reach the app's handler.
        if (!pressKey(window, key)) {
            return fail(ScriptError, where, "key: nothing took the key");
        }
        elapse(0);
    } else if (command == "wait") {
        // numbers() must come first, since v[0] exists only once it has succeeded.
        if (!numbers(args, v, 1) || v[0] < 0 || v[0] > kLongestWait) {
            return fail(ScriptError, where, "usage: wait SECONDS (at most 3600)");
        }
        elapse(v[0]);
    } else if (command == "wait-for" || command == "wait-for-no" || command == "wait-for-view" ||
               command == "wait-for-no-view" || command == "wait-for-touch") {
        // The seconds come first: the text may hold blanks.
        const bool atPoint = command == "wait-for-touch";
        // Chooses only the word shown in the usage message; the search itself is set by the
        // branches below.
        const bool ofClass = command == "wait-for-view" || command == "wait-for-no-view" || atPoint;
        double limit = -1;
        ui::Point at;
        std::string text;
        // Reads the seconds, then the point for wait-for-touch only, then the remainder as the
        // text, in that order: "wait-for-touch 5 100 40 Button" waits up to 5 s at 100, 40 for the
        // class Button.
        if (!(args >> limit) || !std::isfinite(limit) || limit < 0 || limit > kLongestWait ||
            (atPoint && !(args >> at.x >> at.y && std::isfinite(at.x) && std::isfinite(at.y))) ||
            (std::getline(args, text), trim(text).empty())) {
            return fail(ScriptError, where,
                        "usage: " + command + " SECONDS " + (atPoint ? "X Y " : "") + (ofClass ? "CLASS" : "TEXT") +
                            " (at most 3600 s)");
        }
        text = trim(text);
        // Captures by reference, so each check reads the text as trimmed above; the lambdas must
        // not outlive this branch.
        auto shown = [&] { return showsText(*window, text); };
        // Starts as plain wait-for; the other commands replace both the condition and the message
        // that goes with it.
        std::function<bool()> reached = shown;
        std::string failure = "no visible view showed \"" + text + "\"";
        if (command == "wait-for-no") {
            reached = [&] { return !shown(); };
            failure = "a visible view still showed \"" + text + "\"";
        } else if (command == "wait-for-view") {
            reached = [&] { return hasVisibleView(*window, text); };
            failure = "no visible " + text + " view was shown";
        } else if (command == "wait-for-no-view") {
            reached = [&] { return !hasVisibleView(*window, text); };
            failure = "a visible " + text + " view was still shown";
        } else if (atPoint) {
            // A touch there would reach a view of the class (the view hit or one holding it): a view that is
            // still growing into place, or one covered, takes no tap yet. The tap that follows runs no loop
            // in between, so a view on a timer cannot go before it.
            reached = [&] {
                // Climbs from the view hit up through its parents, so a touch on a label inside a
                // button counts as reaching the button. The point is converted and the hit test
                // repeated at each check, because views may move while waiting.
                for (auto view = window->hitTest(window->pointFromPresentation(at), nullptr); view;
                     view = view->superview()) {
                    if (view->className() == text) {
                        return true;
                    }
                }
                return false;
            };
            failure = "a touch at " + std::to_string(std::lround(at.x)) + " " + std::to_string(std::lround(at.y)) +
                      " reached no " + text + " view";
        }
        // Checks before any time passes, so a limit of 0 is a single look and a condition that
        // already holds costs no loop time. It is also checked before the limit, so one that is
        // met on the last step still passes.
        for (double waited = 0; !reached(); waited += kStep) {
            if (waited >= limit) {
                // Repeats the seconds as the script wrote them, so "wait-for 2.5 Done" reports 2.5
                // rather than a rounded number.
                return fail(ScriptExpectationFailed, where,
                            failure + " within " + rest.substr(0, rest.find(' ')) + " s");
            }
            elapse(kStep);
        }
    } else if (command == "snapshot") {
        if (rest.empty()) {
            return fail(ScriptError, where, "usage: snapshot FILE.png|FILE.jpg");
        }
        // The whole remainder is the path, so it may hold blanks. A missing hook is reported in
        // the same way as a failed write.
        if (!hooks_.snapshot || !hooks_.snapshot(rest)) {
            return fail(ScriptError, where, "snapshot: could not write " + rest);
        }
    } else if (command == "dump") {
        out_ << ui::TestDriver::dumpTree(*window);
        // Flushed because a later stop by signal ends the process without emptying the stream's
        // buffer.
        out_.flush();
    } else if (command == "expect-text" || command == "expect-no-text") {
        if (rest.empty()) {
            return fail(ScriptError, where, "usage: " + command + " TEXT");
        }
        // Judges the window as it is now, without running the loop; wait-for is the command that
        // gives a text time to appear.
        bool found = false;
        for (const auto& text : visibleTexts(*window)) {
            found = found || text.find(rest) != std::string::npos;
        }
        bool wanted = command == "expect-text";
        // One comparison serves both commands: expect-text fails when nothing matched,
        // expect-no-text when something did.
        if (found != wanted) {
            return fail(ScriptExpectationFailed, where,
                        wanted ? "no visible view shows \"" + rest + "\"" : "a visible view shows \"" + rest + "\"");
        }
    } else if (command == "shake") {
        ui::dispatchMotion(window, ui::EventSubtype::MotionShake);
        elapse(0);
    } else if (command == "rotate") {
        // Compared as text, so only these exact spellings pass, and "03" or "3.0" gets the usage
        // message.
        if (rest != "3" && rest != "4") {
            return fail(ScriptError, where, "usage: rotate 3|4");
        }
        ui::Device::shared()->setOrientation(static_cast<ui::DeviceOrientation>(rest == "3" ? 3 : 4));
        // The interface's turn runs to its end, so what follows sees the new orientation drawn.
        elapse(kTurn);
    } else if (command == "background") {
        ui::Application::shared()->enterBackground();
        elapse(0);
    } else if (command == "foreground") {
        ui::Application::shared()->becomeActive();
        elapse(0);
    } else if (command == "network") {
        // The network as --network sets it at launch: a drop and a return mid-run.
        auto system = std::dynamic_pointer_cast<net::SystemReachability>(net::ReachabilitySource::shared());
        if (rest != "wifi" && rest != "cellular" && rest != "none") {
            return fail(ScriptError, where, "usage: network wifi|cellular|none");
        }
        // The cast gives null when the shared source is of another type. It is tested after the
        // word, so a misspelled network gets the usage message in either case.
        if (!system) {
            return fail(ScriptError, where, "network: the network is not the system's here");
        }
        system->setNetworkFromText(rest);
        elapse(0);
    } else {
        // An unknown word ends the run as an error, so a misspelled command cannot pass as a step
        // that succeeded.
        return fail(ScriptError, where, "unknown command \"" + command + "\"");
    }
    return ScriptOk;
}

} // namespace host
