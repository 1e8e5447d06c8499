/*
 * Takes its one text, url, and returns the reader's verdict unchanged.
 */
#include "service/AtWebModel.h"

bool AtWebModel::readJSON(Reader& reader) {
    return reader.text("url", url_, false);
}
