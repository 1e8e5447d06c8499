// Cookies from outside: the first byte picks their source, the Set-Cookie headers of a server's answers (one a
// line) or the stored cookie file the app reads at launch; the other bytes are the headers or the file. A jar of
// its own takes them, lists them and saves them, and a second jar loads the saved file: it never holds more than
// was saved. Nothing may crash.
#include "platform/network/HTTPCookieStorage.h"
#include "tests/fuzz/FuzzSandbox.h"
#include "tests/support/TempFolder.h"

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// What the transfers of a request do with its answer's headers: each line goes into the shared jar.
void takeHeaders(net::HTTPCookieStorage& jar, const std::string& headers) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        return;
    }
    curl_easy_setopt(easy, CURLOPT_SHARE, jar.nativeShareHandle());
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    std::istringstream lines(headers);
    for (std::string line; std::getline(lines, line);) {
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, ("Set-Cookie: " + line).c_str());
    }
    curl_easy_cleanup(easy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::preferMemoryFolders();
    static testsupport::TempFolder folder;
    if (size == 0) {
        return 0;
    }
    const std::string stored = folder.file("Cookies.json");
    const std::string saved = folder.file("Saved.json");
    std::remove(saved.c_str());
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t held = 0;
    {
        net::HTTPCookieStorage jar;
        if (data[0] & 1) {
            std::ofstream(stored, std::ios::binary | std::ios::trunc) << bytes;
            jar.setPersistentFile(stored);
        } else {
            takeHeaders(jar, bytes);
        }
        held = jar.cookieLines().size();
        jar.setPersistentFile(saved);
        jar.save();
    }
    net::HTTPCookieStorage reloaded;
    reloaded.setPersistentFile(saved);
    if (reloaded.cookieLines().size() > held) {
        std::abort();
    }
    return 0;
}
