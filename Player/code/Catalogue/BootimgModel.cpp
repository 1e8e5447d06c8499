/*
 * Reads a boot picture through one short-circuiting chain of keys, with the two dates converted on
 * the way, and derives the table name and priority from the stored fields.
 */
#include "Player/code/Catalogue/BootimgModel.h"

#include "Player/code/Catalogue/CatalogueModels.h"
#include "platform/foundation/DateFormatter.h"

namespace {

// A required date key given as text; a text that does not parse leaves no date.
bool readDate(NQJSONModel::Reader& reader, std::string_view key, std::optional<ns::Date>& out) {
    OptionalText text;
    if (!reader.text(key, text, false)) {
        return false;
    }
    // The dereference relies on the successful required read above having filled the text.
    out = ns::DateFormatter::parse(*text, "yyyy-MM-dd HH:mm:ss");
    // Succeeds even when the parse gave nothing, so a malformed date does not reject the picture.
    return true;
}

} // namespace

bool BootimgModel::readJSON(Reader& reader) {
    return reader.text("800*1280", pic800_1280_, false) && reader.text("1024*768", pic1024_768_, false) &&
           reader.text("640*960", pic640_960_, false) && reader.text("640*1136", pic640_1136_, false) &&
           readDate(reader, "pushpic_starttime", starttime_) && readDate(reader, "pushpic_endtime", endtime_) &&
           catalogue::readOneFlag(reader, "settop", settop_) && reader.text("type", type_, false) &&
           reader.text("id", id_, false);
}

std::string BootimgModel::getPushPicName() const {
    return pic1024_768_.value_or(std::string());
}

int BootimgModel::getPushPicPriority() const {
    return settop_ ? 1 : 0;
}
