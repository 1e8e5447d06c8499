#pragma once

// The charge terms of an album as the album-pay answer's body gives them: the charge type ("chargetype"), the
// single price ("chargeflatform") and the days of validity ("validDays"), each kept as the text it came as.
// Charge type 1 or 2 is a film of the membership, 0 a film sold singly; a blank, unparsable or out-of-range
// type (outside -1..2) is neither. Price and days are carried; nothing reads them yet.
//
// Thread: any; a plain value.

#include "platform/foundation/Value.h"
#include "service/NQJSONModel.h"

#include <optional>
#include <string>

class MoviePayDetail {
public:
    static constexpr int kUnknownChargeType = -1;

    MoviePayDetail() = default;
    explicit MoviePayDetail(const ns::Value& body);

    // The stored texts, absent when the answer lacked them.
    const std::optional<std::string>& allowMonthText() const { return allowMonth_; }
    const std::optional<std::string>& singlePriceText() const { return singlePrice_; }
    const std::optional<std::string>& payDateText() const { return payDate_; }

    int allowMonth() const;
    float singlePrice() const;
    int payDate() const;
    bool isPayForMonth() const { return allowMonth() == 1 || allowMonth() == 2; }
    bool isPayForSingle() const { return allowMonth() == 0; }

private:
    std::optional<std::string> allowMonth_;
    std::optional<std::string> singlePrice_;
    std::optional<std::string> payDate_;
};

// A film's playing right as the service states it: "status", "ticketSize" (the user's vouchers) and
// "isUserBought", all three required texts (NQJSONModel's rules). Nothing asks for it yet.
class MovieCanPlayDetail : public NQJSONModel {
public:
    const OptionalText& status() const { return status_; }
    const OptionalText& ticketSize() const { return ticketSize_; }
    const OptionalText& isUserBought() const { return isUserBought_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText status_, ticketSize_, isUserBought_;
};
