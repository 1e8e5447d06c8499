#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {

// Hands a URL to the desktop. The application checks the scheme before it asks; an opener only runs.
// Main thread only, except where said.
class URLOpener {
public:
    virtual ~URLOpener() = default;

    // Starts the desktop opener with the URL as one argument (never through a shell); true when it started. What it
    // prints on its output and error streams goes to the log at info level, a line each, after its name.
    virtual bool openURL(const std::string& url);

    static std::shared_ptr<URLOpener> shared();
    static std::shared_ptr<URLOpener> exchangeShared(std::shared_ptr<URLOpener> replacement);

    // The program run as `program URL`; "xdg-open" by default.
    const std::string& program() const { return program_; }
    void setProgram(std::string program) { program_ = std::move(program); }

    // Called with the opener's exit status once it ends; runs on a reaper thread, not on main.
    void setExitHandler(std::function<void(int status)> handler) { exitHandler_ = std::move(handler); }

private:
    std::string program_ = "xdg-open";
    std::function<void(int)> exitHandler_;
};

// Tests: remembers every URL and answers a settable result without starting anything.
class RecordingURLOpener : public URLOpener {
public:
    bool openURL(const std::string& url) override {
        opened.push_back(url);
        return answer;
    }
    std::vector<std::string> opened;
    bool answer = true;
};

} // namespace ui
