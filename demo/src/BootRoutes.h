#pragma once

// Boot pictures the demo service draws itself (1024 x 768, a colour chosen by the name, Chinese text on it), the
// ones that are no picture, and other answers of the launch requests for tests:
//
//   GET /boot/<name>.png           200 image/png
//   GET /boot/<name>.jpg           200 image/jpeg
//   GET /boot/broken/<name>.jpg    200 image/jpeg whose body is the first half of that JPEG
//   GET /boot/text/<name>.png      200 image/png whose body is a text
//
// LaunchAnswers: installed over the module routes of a service, it answers the modules given to it (the app
// configuration 58, audit 60, alert texts 62, upgrade 64, server time 112, ...) with the body or text a test sets
// and leaves every other module to the fixtures; it tells the upgrade check (64) from the configuration (58),
// which share one endpoint, by the configuration's values. variantBody() holds the bodies the launch-check tests
// use.
//
// Threads: any; the handlers run on the service's worker threads (drawing is serialised inside).

#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace demo {

class BootRoutes {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    static void install(DemoService& service);
    // The picture's bytes; "" when drawing failed.
    static std::string bootPNG(const std::string& name);
    static std::string bootJPEG(const std::string& name);
    // A named answer body (JSON) of a launch request: "config-full", "config-sparse", "config-test-api",
    // "config-unknown-rates", "audit-yes", "audit-number", "audit-no", "upgrade-none", "upgrade-offer",
    // "upgrade-force", "upgrade-no-url", "alerts-table"; "{}" for another name.
    static std::string variantBody(const std::string& name);
    // Over the client routes: the app configuration's answer (58, not the upgrade check that shares its endpoint)
    // names a preview of `seconds` instead of its fixture's, so a scripted run reaches a preview's end quickly;
    // every other request passes on.
    static void installPreviewLength(DemoService& service, int seconds);
};

class LaunchAnswers {
public:
    // Routes over the module routes of `apiPrefix` (install after addModuleRoutes).
    static std::shared_ptr<LaunchAnswers> install(DemoService& service, ModuleResolver resolver,
                                                  const std::string& apiPrefix = "/android/");

    // The module answers `bodyJSON` in an envelope of `status` ("1" success, "2" empty, "4" not changed, ...).
    void setBody(int module, const std::string& bodyJSON, const std::string& status = "1");
    // The module answers `text` as it is (no envelope: a broken answer, or one that is no envelope).
    void setRaw(int module, const std::string& text);
    // The module answers from its fixture again.
    void clear(int module);

private:
    std::mutex mutex_;
    std::map<int, std::string> answers_; // guarded by mutex_
    friend struct LaunchAnswersRoute;
};

} // namespace demo
