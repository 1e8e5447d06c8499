#pragma once

#include <memory>
#include <string>
#include <vector>

namespace net {

// The one cookie jar shared by every request of CurlTransport (a curl share handle) and the web view.
// Threads: any; the jar is locked inside.
class HTTPCookieStorage {
public:
    static std::shared_ptr<HTTPCookieStorage> shared();
    ~HTTPCookieStorage();

    void deleteAllCookies();
    // The cookies in Netscape cookie-file lines (domain, flag, path, secure, expiry, name, value).
    std::vector<std::string> cookieLines() const;
    // Loads cookies from a cookie file now and saves the jar there on save() and at exit.
    void setPersistentFile(const std::string& path);
    void save();

    // The CURLSH* handle the transport attaches to every easy handle.
    void* nativeShareHandle() const;

    HTTPCookieStorage();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace net
