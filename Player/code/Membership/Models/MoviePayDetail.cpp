#include "Player/code/Membership/Models/MoviePayDetail.h"

#include "service/NQJSONModel.h"

#include <cstdlib>
#include <string>

namespace {

// The safe-text reading: a text as it is, a number as its decimal text, anything else absent.
std::optional<std::string> textOf(const ns::Value& value) {
    if (value.isText()) {
        return value.text();
    }
    if (value.isInteger()) {
        return std::to_string(value.integerValue());
    }
    if (value.isDouble()) {
        std::string text = std::to_string(value.doubleValue());
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
    return std::nullopt;
}

} // namespace

MoviePayDetail::MoviePayDetail(const ns::Value& body)
    : allowMonth_(textOf(body.value("chargetype"))), singlePrice_(textOf(body.value("chargeflatform"))),
      payDate_(textOf(body.value("validDays"))) {}

int MoviePayDetail::allowMonth() const {
    if (!allowMonth_) {
        return kUnknownChargeType;
    }
    // Only a whole decimal number counts: "", " ", "x" or "1a" are no charge type (read as 0 they would make any
    // garbled answer a film sold singly).
    const std::string& text = *allowMonth_;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || value < -1 || value > 2) {
        return kUnknownChargeType;
    }
    return static_cast<int>(value);
}

float MoviePayDetail::singlePrice() const {
    return singlePrice_ ? std::strtof(singlePrice_->c_str(), nullptr) : 0.0F;
}

int MoviePayDetail::payDate() const {
    return static_cast<int>(NQJSONModel::integerOfText(payDate_));
}

bool MovieCanPlayDetail::readJSON(Reader& reader) {
    return reader.text("status", status_, false) && reader.text("ticketSize", ticketSize_, false) &&
           reader.text("isUserBought", isUserBought_, false);
}
