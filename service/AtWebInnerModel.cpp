/*
 * Succeeds exactly when the reader accepts the single key, url.
 */
#include "service/AtWebInnerModel.h"

bool AtWebInnerModel::readJSON(Reader& reader) {
    return reader.text("url", url_, false);
}
