#pragma once

// Helpers the demo service's API routes share: the fields of a request wherever the client put them, and the
// signed stream-file answer of a demo clip.
//
// Threads: any; pure functions of their arguments.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

// A field of the query or form, of the "/key/value" segments of a ".mindex.html" API path, or of a multipart body;
// "" when absent.
std::string requestField(const Request& request, const std::string& name);

// The stream files of one clip under the service's media (every definition, each of its four addresses going
// through the play routes' "ok" dispatch), for a request signed as the client signs it (mmsid, tm, key = md5 of
// "mmsid,tm,<salt>"): 403 for a wrong key, an envelope of status 5 for a tm too far from the service's clock.
void answerSignedClip(const std::string& baseURL, const std::string& salt, const std::string& mediaFile,
                      const Request& request, Response& response);

} // namespace demo
