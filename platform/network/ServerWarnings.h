#pragma once

// Servers that fail the app's requests, told as warnings: the user sees only a page, a picture or an ad that did
// not come, whichever base or host it is, while the log names the server and what failed. Once per server and
// cause, never per request.
//
// Threads: any.

#include "platform/network/Error.h"

#include <string>

namespace net {

// The server of an address as the log shows it: "scheme://host[:port]", without user, path, query or fragment.
std::string serverOf(const std::string& url);

// The warning a failed request calls for: the server does not answer, has no secure connection, answers an error
// status (404, or 500 and above) or, for a JSON request, what is not JSON. None for a cancel, a network the system
// says is off, or a body the request itself refused.
void warnFailedRequest(const Error& error);

} // namespace net
