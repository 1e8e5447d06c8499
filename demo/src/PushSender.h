#pragma once

// Sends push messages to a running app on this machine: the app listens on a Unix socket in its data folder
// ("push.sock" under the library folder) for one JSON object per connection. sendPush writes one; the route
// POST /demo/push (installed with installPushSender) forwards its JSON body there when the request carries the
// relay's per-run token, which the app keeps in a user-only file beside the socket (pushTokenPath), so
//   curl -H "X-Push-Token: $(cat <data folder>/Library/push.sock.token)"
//        -d '{"aps":{"alert":"..."},"type":"1","resid":"100","at":2}' <demo base>/demo/push
// delivers a message: the socket is the user's alone, and the loopback port must not open it to other local
// users or to web pages. The route answers 200 when the app took the bytes, 403 without the token, 502 when the
// app is not listening.
//
// Threads: any; the route runs on the service's worker threads.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

// Writes `json` to the socket at `socketPath` and closes; false with `error` set when nobody listens.
bool sendPush(const std::string& socketPath, const std::string& json, std::string* error = nullptr);

// The file of the relay's token for the socket at `socketPath`.
std::string pushTokenPath(const std::string& socketPath);

// `token` must not be empty.
void installPushSender(DemoService& service, std::string socketPath, std::string token);

} // namespace demo
