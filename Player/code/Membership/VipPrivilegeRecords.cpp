/*
 * Reads the membership privilege records from JSON, the model through its two nested records; each
 * reader chains its fields with &&, so the first failed read stops it and returns false.
 */
#include "Player/code/Membership/VipPrivilegeRecords.h"

bool NQVIPFocusInfo::readJSON(Reader& reader) {
    return reader.text("Url", url_, true) && reader.text("mobilePic", mobilePic_, true) &&
           reader.text("pic1", pic1_, true) && reader.text("padPic", padPic_, true);
}

bool NQVIPSupperInfo::readJSON(Reader& reader) {
    return modelfields::readTexts(reader, "content", contents_, true) && reader.text("name", name_, true);
}

bool NQVIPPrivilegeModel::readJSON(Reader& reader) {
    return reader.model("focusInfo", focusInfo_, true) && reader.model("supperInfo", supperInfo_, true);
}
