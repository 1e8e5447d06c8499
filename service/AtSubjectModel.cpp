/*
 * Fills specialId_ from its one key; the reader's verdict is the result.
 */
#include "service/AtSubjectModel.h"

bool AtSubjectModel::readJSON(Reader& reader) {
    return reader.text("specialId", specialId_, false);
}
