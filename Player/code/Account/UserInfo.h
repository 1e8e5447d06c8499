#pragma once
// The logged-in user as the account service describes it: the "bean" of the login and user-record answers,
// which the settings store keeps as received. Built again from the stored dictionary wherever the user is
// shown; "uid", "nickname", "username", "picture" and "email" are required, so a dictionary without one of them
// gives no record at all (the settings store's own login tests read the dictionary directly and still work).
//
// Threads: any thread, one record at a time.
#include "Player/code/Account/VipUserInfo.h"
#include "service/NQJSONModel.h"

#include <memory>

class UserInfo : public NQJSONModel {
public:
    // nullptr when the value is no dictionary or lacks a required key.
    static std::shared_ptr<UserInfo> fromDictionary(const ns::Value& bean) { return modelWithJSON<UserInfo>(bean); }

    const OptionalText& uid() const { return uid_; }
    const OptionalText& name() const { return name_; }
    const OptionalText& nickname() const { return nickname_; }
    void setNickname(OptionalText nickname) { nickname_ = std::move(nickname); }
    const OptionalText& username() const { return username_; }
    const OptionalText& picture() const { return picture_; } // the first of the comma-separated addresses
    const OptionalText& birthday() const { return birthday_; }
    const OptionalText& rawIsvip() const { return isvip_; } // JSON "isvip"
    const OptionalText& province() const { return province_; }
    const OptionalText& city() const { return city_; }
    const OptionalText& address() const { return address_; }
    const OptionalText& email() const { return email_; }
    const OptionalText& gender() const { return gender_; }
    const OptionalText& mobile() const { return mobile_; }
    const OptionalText& level_id() const { return level_id_; }
    const OptionalText& registTime() const { return registTime_; }
    const std::shared_ptr<VipUserInfo>& vipinfo() const { return vipinfo_; }
    const OptionalText& point() const { return point_; }
    const OptionalText& ssouid() const { return ssouid_; }
    const OptionalText& status() const { return status_; }
    const OptionalText& chkvipday() const { return chkvipday_; } // days before the end that the prompt starts

    // YES only when "isvip" reads as the integer 1.
    bool isvip() const { return integerOfText(isvip_) == 1; }

protected:
    bool readJSON(Reader& reader) override;

private:
    bool readPicture(Reader& reader);
    bool readVipinfo(Reader& reader);

    OptionalText uid_, name_, nickname_, username_, picture_, birthday_, isvip_, province_, city_, address_, email_,
        gender_, mobile_, level_id_, registTime_, point_, ssouid_, status_, chkvipday_;
    std::shared_ptr<VipUserInfo> vipinfo_;
};
