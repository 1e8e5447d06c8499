#pragma once

// The charge terms of an album as the album-pay answer gives them. Only the charge type is read so far:
// "chargetype" 1 or 2 is a film of the monthly membership, 0 a single-purchase film; anything else (or none)
// is neither.
//
// Thread: any; a plain value.

#include "platform/foundation/Value.h"

class MoviePayDetail {
public:
    static constexpr int kUnknownChargeType = -1;

    MoviePayDetail() = default;
    explicit MoviePayDetail(const ns::Value& body);

    int allowMonth() const { return allowMonth_; }
    bool isPayForMonth() const { return allowMonth_ == 1 || allowMonth_ == 2; }
    bool isPayForSingle() const { return allowMonth_ == 0; }

private:
    int allowMonth_ = kUnknownChargeType;
};
