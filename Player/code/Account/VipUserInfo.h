#pragma once
// The user's membership as the account service describes it inside the user record ("vipinfo"): the ordinary
// and the senior membership with their end times. Every field is an optional text, kept as received.
//
// Threads: any thread, one record at a time.
#include "service/NQJSONModel.h"

#include <string>

class VipUserInfo : public NQJSONModel {
public:
    const OptionalText& rawCanceltime() const { return canceltime_; } // JSON "canceltime", ms since 1970
    const OptionalText& id() const { return id_; }
    const OptionalText& orderFrom() const { return orderFrom_; }
    const OptionalText& productid() const { return productid_; }
    const OptionalText& username() const { return username_; }
    const OptionalText& userid() const { return userid_; }
    const OptionalText& vipType() const { return vipType_; }                      // "2": senior membership
    const OptionalText& rawSeniorcanceltime() const { return seniorcanceltime_; } // JSON "seniorcanceltime"
    const OptionalText& lastdays() const { return lastdays_; } // seconds left, negative after the end

    // The end days as "yyyy-MM-dd" in the device's time zone; "" for none, 0, a negative or no number.
    std::string canceltime() const { return dateWithTime(canceltime_); }
    std::string seniorcanceltime() const { return dateWithTime(seniorcanceltime_); }
    bool isSeniorVip() const;

    static std::string dateWithTime(const OptionalText& milliseconds);

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText canceltime_, id_, orderFrom_, productid_, username_, userid_, vipType_, seniorcanceltime_, lastdays_;
};
