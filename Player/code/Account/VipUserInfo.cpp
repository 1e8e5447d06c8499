/*
 * Reads the membership record, in which any key may be missing, and turns its raw texts into a
 * senior flag and calendar days only when asked.
 */
#include "Player/code/Account/VipUserInfo.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"

bool VipUserInfo::readJSON(Reader& reader) {
    return reader.text("canceltime", canceltime_, true) && reader.text("id", id_, true) &&
           reader.text("orderFrom", orderFrom_, true) && reader.text("productid", productid_, true) &&
           reader.text("username", username_, true) && reader.text("userid", userid_, true) &&
           reader.text("vipType", vipType_, true) && reader.text("seniorcanceltime", seniorcanceltime_, true) &&
           reader.text("lastdays", lastdays_, true);
}

bool VipUserInfo::isSeniorVip() const {
    return integerOfText(vipType_) == 2;
}

// A missing text counts as 0 and gives "". "86400000" becomes 86400 seconds, one day after the
// epoch, and is written as that day.
std::string VipUserInfo::dateWithTime(const OptionalText& milliseconds) {
    const double seconds = milliseconds ? ns::doubleValue(*milliseconds) / 1000 : 0;
    // A NaN fails the test as well.
    if (!(seconds > 0)) {
        return "";
    }
    return ns::DateFormatter::format(ns::Date::fromSecondsSince1970(seconds), "yyyy-MM-dd");
}
