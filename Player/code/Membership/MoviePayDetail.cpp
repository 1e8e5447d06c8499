/*
 * Reads the charge type once, at construction, from a number or a text; any other value leaves the
 * field at unknown.
 */
#include "Player/code/Membership/MoviePayDetail.h"

#include <cstdlib>
#include <string>

MoviePayDetail::MoviePayDetail(const ns::Value& body) {
    const ns::Value type = body.value("chargetype");
    if (type.isInteger()) {
        allowMonth_ = static_cast<int>(type.integerValue());
    } else if (type.isText()) {
        // Only a whole decimal number counts; "", "x" or "1a" stay unknown.
        const std::string& text = type.text();
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // An empty text also leaves end on the terminator, so without its own test it would read
        // as 0, a single purchase.
        if (!text.empty() && end && *end == '\0') {
            allowMonth_ = static_cast<int>(value);
        }
    }
}
