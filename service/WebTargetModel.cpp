/*
 * Reads the page address and passes on the reader's verdict.
 */
#include "service/WebTargetModel.h"

bool WebTargetModel::readJSON(Reader& reader) {
    return reader.text("url", url_, false);
}
