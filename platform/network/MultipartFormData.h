#pragma once

#include "platform/network/URLRequest.h"

#include <string>
#include <string_view>
#include <vector>

namespace net {

// Builds a multipart/form-data body on a request: form fields and files, finalised into a request whose body is
// streamed from the parts (files are read when sent, not now). Plain value; one thread at a time.
class MultipartFormData {
public:
    explicit MultipartFormData(URLRequest request);

    const std::string& boundary() const { return boundary_; }

    void appendPartWithFormData(std::string_view data, std::string_view name);
    // File name and content type from the path; false (nothing appended) when it is not a readable file.
    bool appendPartWithFileURL(const std::string& path, std::string_view name);
    void appendPartWithFileData(std::string_view data, std::string_view name, std::string_view fileName,
                                std::string_view mimeType);
    void appendPartWithHeaders(const HTTPHeaders& headers, std::string_view body);

    // The request with Content-Type "multipart/form-data; boundary=…" and the streamed body (the
    // transport sends its length).
    URLRequest finalize() const;

    // "image/jpeg" for "a.jpg"; "application/octet-stream" when unknown.
    static std::string mimeTypeForPath(std::string_view path);

private:
    void appendHeaders(const HTTPHeaders& headers);

    URLRequest request_;
    std::string boundary_;
    std::vector<BodyPiece> pieces_;
};

} // namespace net
