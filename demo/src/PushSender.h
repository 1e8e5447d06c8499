#pragma once

// Sends push messages to a running app on this machine: the app listens on a Unix socket in its data folder
// ("push.sock" under the library folder) for one JSON object per connection. sendPush writes one; the route
// POST /demo/push (installed with installPushSender) forwards its JSON body there, so
//   curl -d '{"aps":{"alert":"..."},"type":"1","resid":"100","at":2}' <demo base>/demo/push
// delivers a message. The route answers 200 when the app took the bytes, 502 when it is not listening.
//
// Threads: any; the route runs on the service's worker threads.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

// Writes `json` to the socket at `socketPath` and closes; false with `error` set when nobody listens.
bool sendPush(const std::string& socketPath, const std::string& json, std::string* error = nullptr);

void installPushSender(DemoService& service, std::string socketPath);

} // namespace demo
