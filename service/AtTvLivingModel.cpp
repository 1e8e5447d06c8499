/*
 * Reads three texts in order; the first failure skips the remaining keys.
 */
#include "service/AtTvLivingModel.h"

bool AtTvLivingModel::readJSON(Reader& reader) {
    return reader.text("url_low", url_low_, false) && reader.text("url_high", url_high_, false) &&
           reader.text("tv_code", tv_code_, false);
}
