/*
 * Maps the voucher-list answer onto nested records, each reading its own fields and handing nested
 * objects to the record type below it. The reads of a record are chained with &&, so the first one
 * that fails ends the mapping and fields read before it keep their values.
 */
#include "Player/code/Membership/MovieVoucherRecords.h"

namespace {

// Reads into a local optional first, so out is written only when the text is really there; an
// absent text fails the whole record.
bool requiredText(NQJSONModel::Reader& reader, std::string_view key, std::string& out) {
    OptionalText text;
    if (!reader.text(key, text, false) || !text) {
        return false;
    }
    out = *text;
    return true;
}

} // namespace

bool MovieVoucherTicketShows::readJSON(Reader& reader) {
    return reader.text("endTime", endTime_, true) && reader.text("pid", pid_, true) &&
           reader.text("biginTime", biginTime_, true) && reader.text("ticketName", ticketName_, true) &&
           reader.text("ticketCode", ticketCode_, true) && reader.text("totalNumber", totalNumber_, true) &&
           reader.text("ticketSource", ticketSource_, true) && reader.text("usedNumber", usedNumber_, true) &&
           reader.text("isExpired", isExpired_, true);
}

bool MovieVoucherValue::readJSON(Reader& reader) {
    return modelfields::readModels(reader, "ticketShows", ticketShows_) && reader.text("totalSize", totalSize_, true);
}

bool ServletInfoModel::readJSON(Reader& reader) {
    return modelfields::readTexts(reader, "content", content_, true) && reader.text("mobilePic", mobilePic_, true) &&
           reader.text("padPic", padPic_, true);
}

bool MovieVoucherListModel::readJSON(Reader& reader) {
    return requiredText(reader, "code", code_) && reader.model("values", values_, true) &&
           reader.model("ServletInfo", servletInfo_, true);
}

bool MovieVoucherModel::readJSON(Reader& reader) {
    // Here "values" is a plain text, while in MovieVoucherListModel the same key holds an object.
    return requiredText(reader, "code", code_) && requiredText(reader, "values", values_) &&
           requiredText(reader, "size", size_);
}
