/*
 * Collects a multipart body as an ordered list of pieces, each either literal text or the path of
 * a file. Every append call adds a header piece that opens with the boundary, then the content and
 * a line break; the order of the calls is the order of the parts. finalize copies the list, adds
 * the closing boundary and puts the result on a copy of the request.
 */
#include "platform/network/MultipartFormData.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Strings.h"

#include <sys/stat.h>

#include <map>

namespace net {

namespace {

// A name or file name inside a quoted parameter: quotes and line breaks cannot end the header early.
std::string quotedParameter(std::string_view text) {
    // For example, a"b becomes a%22b. A percent sign passes through unchanged, so a name that
    // already contains %22 gives the same text as one with a quote.
    std::string out;
    for (char c : text) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out;
}

// The size of a regular file, or -1 for a missing path, a directory or another special file. Zero
// is a valid answer, an empty file, so callers test for a negative value. stat follows symbolic
// links, so a link to a regular file is accepted.
std::int64_t fileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return std::int64_t(st.st_size);
}

} // namespace

// The boundary is chosen once, because the delimiters in the pieces and the Content-Type header
// must agree on it. Part data is not searched for it; the UUID is what makes a clash improbable.
MultipartFormData::MultipartFormData(URLRequest request)
    : request_(std::move(request)), boundary_("Boundary+" + ns::replaceAll(ns::newUUIDString(), "-", "")) {}

// Opens a part: the delimiter line, one line for each header and the blank line that ends them.
// The caller must add the content and a closing line break next, because the following delimiter
// has to begin on a new line. Names and values are written as given, so quoting is up to the
// caller.
void MultipartFormData::appendHeaders(const HTTPHeaders& headers) {
    std::string text = "--" + boundary_ + "\r\n";
    for (const auto& [name, value] : headers.fields()) {
        text += name + ": " + value + "\r\n";
    }
    text += "\r\n";
    pieces_.push_back(BodyPiece{std::move(text), {}});
}

void MultipartFormData::appendPartWithHeaders(const HTTPHeaders& headers, std::string_view body) {
    appendHeaders(headers);
    // The added line break belongs to the delimiter that follows and is not part of the content
    // the receiver sees.
    pieces_.push_back(BodyPiece{std::string(body) + "\r\n", {}});
}

void MultipartFormData::appendPartWithFormData(std::string_view data, std::string_view name) {
    HTTPHeaders headers;
    headers.set("Content-Disposition", "form-data; name=\"" + quotedParameter(name) + "\"");
    appendPartWithHeaders(headers, data);
}

void MultipartFormData::appendPartWithFileData(std::string_view data, std::string_view name, std::string_view fileName,
                                               std::string_view mimeType) {
    HTTPHeaders headers;
    headers.set("Content-Disposition",
                "form-data; name=\"" + quotedParameter(name) + "\"; filename=\"" + quotedParameter(fileName) + "\"");
    headers.set("Content-Type", std::string(mimeType));
    appendPartWithHeaders(headers, data);
}

bool MultipartFormData::appendPartWithFileURL(const std::string& path, std::string_view name) {
    // Checked before the first piece is added, so a refusal leaves no header without content
    // behind. The size itself is not kept.
    if (fileSize(path) < 0) {
        return false;
    }
    HTTPHeaders headers;
    headers.set("Content-Disposition", "form-data; name=\"" + quotedParameter(name) + "\"; filename=\"" +
                                           quotedParameter(ns::lastPathComponent(path)) + "\"");
    headers.set("Content-Type", mimeTypeForPath(path));
    appendHeaders(headers);
    // Only the path is stored, so a large file takes no memory here, but it must still exist when
    // the body is sent. The line break needs a piece of its own because this one has no text.
    pieces_.push_back(BodyPiece{{}, path});
    pieces_.push_back(BodyPiece{"\r\n", {}});
    return true;
}

URLRequest MultipartFormData::finalize() const {
    URLRequest request = request_;
    // The closing delimiter goes on a copy, so finalize can be called again and more parts can be
    // appended afterwards. With no parts, the body is just the closing delimiter.
    std::vector<BodyPiece> pieces = pieces_;
    pieces.push_back(BodyPiece{"--" + boundary_ + "--\r\n", {}});
    request.setValueForHTTPHeaderField("multipart/form-data; boundary=" + boundary_, "Content-Type");
    request.setHTTPBodyStream(std::move(pieces));
    return request;
}

std::string MultipartFormData::mimeTypeForPath(std::string_view path) {
    static const std::map<std::string, std::string> types{{"jpg", "image/jpeg"},
                                                          {"jpeg", "image/jpeg"},
                                                          {"png", "image/png"},
                                                          {"gif", "image/gif"},
                                                          {"txt", "text/plain"},
                                                          {"log", "text/plain"},
                                                          {"json", "application/json"},
                                                          {"xml", "application/xml"},
                                                          {"html", "text/html"},
                                                          {"mp4", "video/mp4"},
                                                          {"zip", "application/zip"},
                                                          {"pdf", "application/pdf"},
                                                          {"plist", "application/x-plist"},
                                                          {"m3u8", "application/vnd.apple.mpegurl"}};
    // The lookup ignores case, so "A.JPG" gives "image/jpeg".
    auto it = types.find(ns::lowercase(ns::pathExtension(path)));
    return it == types.end() ? "application/octet-stream" : it->second;
}

} // namespace net
