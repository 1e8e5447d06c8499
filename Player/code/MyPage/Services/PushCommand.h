#pragma once

// Registers this device with the service's update pushes for followed albums. Each operation builds its URL
// module's address (modules 53-57, the device id first among the dynamic values), sends one GET and answers
// YES exactly when the HTTP status is 200 (the body is not read). Offline it answers NO at once, sending nothing.
//
// Threads: the operations block until the answer or the 15-second time-out, so they run off the main thread; on
// the main thread they answer NO without a request. A caller on the main thread hands the whole operation to a
// worker with performInBackground (one serial worker: in order, one at a time) and hears the answer on the main
// run loop.

#include "Utility/TVUpdatePush.h"

#include <functional>
#include <string>

class PushCommand {
public:
    static constexpr double kTimeoutSeconds = 15;

    PushCommand() = delete;

    // Sends the request for `url`; `timeoutSeconds` of no progress (run-loop or real time) is a failure.
    static bool addOpt(const std::string& url, double timeoutSeconds = kTimeoutSeconds);

    static bool addTVUpdatePush(const std::string& albumId); // module 53
    static bool delTVUpdatePush(const std::string& albumId); // module 54
    static bool closeTVUpdatePush();                         // module 55
    static bool openTVUpdatePush();                          // module 56
    static bool cleanTVUpdatePush();                         // module 57

    // Runs `operation` (one of the above, or a follow change made of them) on a background thread and calls
    // `completion` with its answer on the main run loop. Any thread.
    static void performInBackground(std::function<bool()> operation, std::function<void(bool)> completion);

    // The operations above as the settings store and the history table reach them (installed at launch).
    static TVUpdatePush::Operations tvUpdatePushOperations();
};
