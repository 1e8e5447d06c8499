/*
 * Reads both envelope parts as required keys, header before body.
 */
#include "service/NQDataModel.h"

bool NQDataModel::readJSON(Reader& reader) {
    return reader.model("header", header_, false) && reader.map("body", body_, false);
}
