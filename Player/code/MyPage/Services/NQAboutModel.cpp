/*
 * Fills the about answer's text fields from the service's body, key by key.
 */
#include "Player/code/MyPage/Services/NQAboutModel.h"

// The chain stops at the first read that returns false, so later fields stay unread and the whole
// result is false.
bool NQAboutModel::readJSON(Reader& reader) {
    return reader.text("appintro", appintro_, false) && reader.text("apptitle", apptitle_, false) &&
           reader.text("email", email_, false) && reader.text("qirointro", qirointro_, false) &&
           reader.text("qirotitle", qirotitle_, false) && reader.text("newversion", newversion_, false) &&
           reader.text("qq", qq_, false) && reader.text("siteurl", siteurl_, false) &&
           reader.text("telphone", telphone_, false) && reader.text("upgrade", upgrade_, false) &&
           reader.text("url", url_, false) && reader.text("version", version_, false);
}
