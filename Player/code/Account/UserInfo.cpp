#include "Player/code/Account/UserInfo.h"

bool UserInfo::readJSON(Reader& reader) {
    return reader.text("uid", uid_, false) && reader.text("name", name_, true) &&
           reader.text("nickname", nickname_, false) && reader.text("username", username_, false) &&
           readPicture(reader) && reader.text("birthday", birthday_, true) && reader.text("isvip", isvip_, true) &&
           reader.text("province", province_, true) && reader.text("city", city_, true) &&
           reader.text("address", address_, true) && reader.text("email", email_, false) &&
           reader.text("gender", gender_, true) && reader.text("mobile", mobile_, true) &&
           reader.text("level_id", level_id_, true) && reader.text("registTime", registTime_, true) &&
           readVipinfo(reader) && reader.text("point", point_, true) && reader.text("ssouid", ssouid_, true) &&
           reader.text("status", status_, true) && reader.text("chkvipday", chkvipday_, true);
}

bool UserInfo::readPicture(Reader& reader) {
    OptionalText list;
    if (!reader.text("picture", list, false)) {
        return false;
    }
    // The service may give several addresses separated by commas; the first is the avatar. An empty text keeps
    // nothing, though the key was there.
    const std::string first = list->substr(0, list->find(','));
    if (!list->empty()) {
        picture_ = first;
    }
    return true;
}

bool UserInfo::readVipinfo(Reader& reader) {
    const ns::Value value = reader.json().value("vipinfo");
    if (value.isArray()) {
        // The first entry is the membership; an empty list leaves none.
        if (value.count() == 0) {
            return true;
        }
        vipinfo_ = modelWithJSON<VipUserInfo>(value.at(0));
        return vipinfo_ != nullptr;
    }
    return reader.model("vipinfo", vipinfo_, true);
}
