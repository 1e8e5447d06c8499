/*
 * Reads request fields from wherever the client put them and builds the signed answer that lists a
 * clip's stream files. answerSignedClip takes its fields through requestField, checks the
 * signature first and the timestamp second, and only then builds the addresses. These lead back to
 * the service's own dispatch route, so the client makes a further request for the media.
 */
#include "demo/src/DemoAnswers.h"

#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace demo {

// The first place that holds the name wins: parameters, then path segments, then multipart parts.
// A parameter that is present but empty still wins.
std::string requestField(const Request& request, const std::string& name) {
    if (request.hasParam(name)) {
        return request.param(name);
    }
    constexpr std::string_view kPrefix = "/android/", kSuffix = ".mindex.html";
    std::string_view path = request.path;
    if (ns::hasPrefix(path, kPrefix) && ns::hasSuffix(path, kSuffix)) {
        path.remove_prefix(kPrefix.size());
        path.remove_suffix(kSuffix.size());
        const std::vector<std::string> segments = ns::split(std::string(path), "/");
        // Steps by two because names and values alternate: "/android/tm/99/key/ab.mindex.html"
        // leaves tm, 99, key, ab. A value equal to the wanted name is thus not taken for a name,
        // and a last name without a value is passed over.
        for (std::size_t i = 0; i + 1 < segments.size(); i += 2) {
            if (segments[i] == name) {
                return segments[i + 1];
            }
        }
    }
    for (const auto& part : request.parts) {
        if (part.name == name) {
            return part.content;
        }
    }
    return "";
}

void answerSignedClip(const std::string& baseURL, const std::string& salt, const std::string& mediaFile,
                      const Request& request, Response& response) {
    const std::string mmsid = requestField(request, "mmsid"), tm = requestField(request, "tm"),
                      key = requestField(request, "key");
    // An absent mmsid is hashed as empty text, while an absent tm or key is refused outright.
    if (tm.empty() || key.empty() || ns::md5Hex(mmsid + "," + tm + "," + salt) != key) {
        response.setJSON(R"({"error": "signature refused"})", 403);
        return;
    }
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The absolute difference bounds clocks that run ahead as well as those that lag.
    if (std::llabs(std::atoll(tm.c_str()) - now) > PlayRoutes::kMaxClockSkew) {
        response.setJSON(envelopeOf("5", "{}"));
        return;
    }
    // A download's files (tss "no") are dispatched to the media host.
    const std::string download = requestField(request, "tss") == "no" ? "&dl=1" : "";
    ns::Value infos = ns::Value::emptyDictionary();
    for (const char* stream : {"mp4_350", "mp4_1000", "mp4_1300"}) {
        ns::Value file = ns::Value::dictionaryOf({{"filesize", "1"}, {"storePath", std::string("/demo/") + stream}});
        // Restarts for each stream, so its four addresses carry n=0 to n=3 and differ only in that
        // number.
        int n = 0;
        for (const char* slot : {"mainUrl", "backUrl0", "backUrl1", "backUrl2"}) {
            file.set(slot, baseURL + "/play/dispatch/ok?file=" + ns::escapeUnreserved(mediaFile) +
                               "&st=" + std::to_string(now) + "&n=" + std::to_string(n++) + download);
        }
        infos.set(stream, file);
    }
    const ns::Value body = ns::Value::dictionaryOf({{"videofile", ns::Value::dictionaryOf({{"infos", infos}})}});
    response.setJSON(envelopeOf("1", ns::JSONSerialization::write(body).value_or("{}")));
}

} // namespace demo
