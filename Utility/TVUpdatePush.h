#pragma once

// The album update pushes as the settings store and the history table change them. The requests belong to my
// page's PushCommand, above this layer; the app installs its operations at launch. Uninstalled, every operation
// answers NO, as a request that could not be sent, so no setting or follow changes without its push.
//
// Threads: the installed operations' (PushCommand's block and answer NO on the main thread); install before the
// run loop starts, not while operations run.

#include <functional>
#include <string>

class TVUpdatePush {
public:
    struct Operations {
        std::function<bool(const std::string& albumId)> add;
        std::function<bool(const std::string& albumId)> del;
        std::function<bool()> close;
        std::function<bool()> open;
        std::function<bool()> clean;
    };

    TVUpdatePush() = delete;

    static void install(Operations operations);

    static bool add(const std::string& albumId);
    static bool del(const std::string& albumId);
    static bool close();
    static bool open();
    static bool clean();
};
