#include "service/NQHeaderModel.h"

#include <limits>

int NQHeaderModel::statusWithNSString(const std::string& text) {
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '5') {
        return text[0] - '0';
    }
    return kStatusError;
}

bool NQHeaderModel::readJSON(Reader& reader) {
    std::int64_t status = 0;
    if (!reader.number("status", status, [](const std::string& s) { return statusWithNSString(s); })) {
        return false;
    }
    // A number beyond 32 bits is no status the dispatch knows: it reads as an error.
    status_ = (status < std::numeric_limits<int>::min() || status > std::numeric_limits<int>::max())
                  ? kStatusError
                  : static_cast<int>(status);
    return reader.text("markid", markid_, true);
}
