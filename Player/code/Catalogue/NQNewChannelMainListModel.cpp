/*
 * Fills one channel entry from its JSON object and turns the type text into a number.
 */
#include "Player/code/Catalogue/NQNewChannelMainListModel.h"

#include "service/ModelFieldReaders.h"

// Any other text leaves type_ as it was: 0 on a new entry, the previous value on a reused one.
void NQNewChannelMainListModel::setTypeWithNSString(const std::string& text) {
    if (text == "1") {
        type_ = 1;
    } else if (text == "2") {
        type_ = 2;
    } else if (text == "3") {
        type_ = 3;
    }
}

bool NQNewChannelMainListModel::readJSON(Reader& reader) {
    return reader.text("cid", cid_, false) && reader.text("mzcid", mzcid_, true) && reader.text("name", name_, false) &&
           reader.array("subtitle", subtitle_, false) && reader.text("pic", pic_, false) &&
           modelfields::readInt(reader, "type", type_, [this](const std::string& s) { setTypeWithNSString(s); });
}
