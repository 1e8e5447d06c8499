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

#include <cmath>
#include <functional>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

namespace host {

namespace {

constexpr double kTapHold = 0.05;
constexpr double kStep = 1.0 / 60;
constexpr double kDefaultDrag = 0.3;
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
    std::string word;
    while (in >> word) {
        try {
            std::size_t used = 0;
            double v = std::stod(word, &used);
            if (used != word.size() || !std::isfinite(v)) {
                return false;
            }
            out.push_back(v);
        } catch (...) {
            return false;
        }
    }
    return out.size() >= required && out.size() <= required + optional;
}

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

} // namespace

ScriptRunner::ScriptRunner(Hooks hooks, std::ostream& out, std::ostream& err)
    : hooks_(std::move(hooks)), out_(out), err_(err) {}

std::vector<std::string> ScriptRunner::visibleTexts(const ui::Window& window) {
    std::vector<std::string> texts;
    collectTexts(window, texts);
    return texts;
}

int ScriptRunner::fail(int status, const std::string& where, const std::string& message) {
    err_ << where << ": " << message << "\n";
    err_.flush();
    return status;
}

void ScriptRunner::touch(int phase, double x, double y) {
    auto window = hooks_.window ? hooks_.window() : nullptr;
    if (!window) {
        return;
    }
    ui::Point p = window->pointFromPresentation({x, y});
    ui::dispatchTouch(window, 0, static_cast<ui::TouchPhase>(phase), p);
}

void ScriptRunner::twoFingers(int phase, double x, double y) {
    auto window = hooks_.window ? hooks_.window() : nullptr;
    if (!window) {
        return;
    }
    twoFingerTouch(window, static_cast<ui::TouchPhase>(phase), {x, y});
}

int ScriptRunner::run(std::istream& script, const std::string& name) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        int status = runLine(line, name + ":" + std::to_string(number));
        if (status != ScriptOk) {
            return status;
        }
    }
    return ScriptOk;
}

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
    auto window = hooks_.window ? hooks_.window() : nullptr;
    bool needsWindow = command == "tap" || command == "drag" || command == "drag2" || command == "dump" ||
                       command == "snapshot" || command == "expect-text" || command == "expect-no-text" ||
                       command == "wait-for" || command == "wait-for-no" || command == "wait-for-view" ||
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
        elapse(kTapHold);
        touch(static_cast<int>(ui::TouchPhase::Ended), v[0], v[1]);
        elapse(0);
    } else if (command == "drag" || command == "drag2") {
        if (!numbers(args, v, 4, 1) || (v.size() == 5 && (v[4] < 0 || v[4] > kLongestWait))) {
            return fail(ScriptError, where, "usage: " + command + " X1 Y1 X2 Y2 [SECONDS] (at most 3600 s)");
        }
        // drag2: two fingers side by side, kFingerGap apart, moving together.
        const bool two = command == "drag2";
        auto fingers = [&](ui::TouchPhase phase, double x, double y) {
            if (two) {
                twoFingers(static_cast<int>(phase), x, y);
            } else {
                touch(static_cast<int>(phase), x, y);
            }
        };
        double seconds = v.size() == 5 ? v[4] : kDefaultDrag;
        int steps = std::max(2, static_cast<int>(std::lround(seconds / kStep)));
        fingers(ui::TouchPhase::Began, v[0], v[1]);
        for (int i = 1; i <= steps; ++i) {
            elapse(seconds / steps);
            double t = static_cast<double>(i) / steps;
            fingers(ui::TouchPhase::Moved, v[0] + (v[2] - v[0]) * t, v[1] + (v[3] - v[1]) * t);
        }
        fingers(ui::TouchPhase::Ended, v[2], v[3]);
        elapse(0);
    } else if (command == "type") {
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
        if (!numbers(args, v, 1) || v[0] < 0 || v[0] > kLongestWait) {
            return fail(ScriptError, where, "usage: wait SECONDS (at most 3600)");
        }
        elapse(v[0]);
    } else if (command == "wait-for" || command == "wait-for-no" || command == "wait-for-view") {
        // The seconds come first: the text may hold blanks.
        double limit = -1;
        std::string text;
        if (!(args >> limit) || !std::isfinite(limit) || limit < 0 || limit > kLongestWait ||
            (std::getline(args, text), trim(text).empty())) {
            return fail(ScriptError, where,
                        "usage: " + command + " SECONDS " + (command == "wait-for-view" ? "CLASS" : "TEXT") +
                            " (at most 3600 s)");
        }
        text = trim(text);
        auto shown = [&] {
            for (const auto& t : visibleTexts(*window)) {
                if (t.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        std::function<bool()> reached = shown;
        std::string failure = "no visible view showed \"" + text + "\"";
        if (command == "wait-for-no") {
            reached = [&] { return !shown(); };
            failure = "a visible view still showed \"" + text + "\"";
        } else if (command == "wait-for-view") {
            reached = [&] { return hasVisibleView(*window, text); };
            failure = "no visible " + text + " view was shown";
        }
        for (double waited = 0; !reached(); waited += kStep) {
            if (waited >= limit) {
                return fail(ScriptExpectationFailed, where,
                            failure + " within " + rest.substr(0, rest.find(' ')) + " s");
            }
            elapse(kStep);
        }
    } else if (command == "snapshot") {
        if (rest.empty()) {
            return fail(ScriptError, where, "usage: snapshot FILE.png|FILE.jpg");
        }
        if (!hooks_.snapshot || !hooks_.snapshot(rest)) {
            return fail(ScriptError, where, "snapshot: could not write " + rest);
        }
    } else if (command == "dump") {
        out_ << ui::TestDriver::dumpTree(*window);
        out_.flush();
    } else if (command == "expect-text" || command == "expect-no-text") {
        if (rest.empty()) {
            return fail(ScriptError, where, "usage: " + command + " TEXT");
        }
        bool found = false;
        for (const auto& text : visibleTexts(*window)) {
            found = found || text.find(rest) != std::string::npos;
        }
        bool wanted = command == "expect-text";
        if (found != wanted) {
            return fail(ScriptExpectationFailed, where,
                        wanted ? "no visible view shows \"" + rest + "\"" : "a visible view shows \"" + rest + "\"");
        }
    } else if (command == "shake") {
        ui::dispatchMotion(window, ui::EventSubtype::MotionShake);
        elapse(0);
    } else if (command == "rotate") {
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
        if (!system) {
            return fail(ScriptError, where, "network: the network is not the system's here");
        }
        system->setNetworkFromText(rest);
        elapse(0);
    } else {
        return fail(ScriptError, where, "unknown command \"" + command + "\"");
    }
    return ScriptOk;
}

} // namespace host
