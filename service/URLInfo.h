#pragma once

// The description of one URL module: the host that answers it, the shape of its URL and its ordered key/value
// pairs. A value "%@" is a placeholder for the next dynamic value; a pair with an empty key contributes its value
// alone. Plain value: any thread.

#include <string>
#include <vector>

class URLInfo {
public:
    static constexpr const char* kPlaceholder = "%@";

    int domainType = 0;                 // 0-6: main, search, catalogue, payment, user, recommendation, live
    int urlType = 0;                    // 1 dynamic.php query, 2 ".mindex.html" path, 3 head in the first value; 0 none
    std::vector<std::string> keyValues; // key, value, key, value ... in URL order

    friend bool operator==(const URLInfo&, const URLInfo&) = default;
};
