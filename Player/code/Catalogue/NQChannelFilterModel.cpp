/*
 * Fills the nested filter models from one JSON answer, level by level. Each read runs only if the
 * one before it succeeded, so after a failure the later fields keep their old values.
 */
#include "Player/code/Catalogue/NQChannelFilterModel.h"

bool NQFilterValueModel::readJSON(Reader& reader) {
    return reader.text("id", id_, true) && reader.text("name", name_, true) && reader.text("key", key_, true);
}

bool NQFilterKeyModel::readJSON(Reader& reader) {
    return reader.text("key", key_, true) && reader.models("val", val_, true);
}

bool NQFilterModel::readJSON(Reader& reader) {
    return reader.text("cid", cid_, true) && reader.text("name", name_, true) && reader.models("filter", filter_, true);
}

bool NQChannelFilterModel::readJSON(Reader& reader) {
    return reader.models("filter", filter_, true);
}
