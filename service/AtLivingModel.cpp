/*
 * Reads four texts in a chain that stops at the first failure, leaving later fields untouched.
 */
#include "service/AtLivingModel.h"

bool AtLivingModel::readJSON(Reader& reader) {
    return reader.text("url_low", url_low_, false) && reader.text("url_high", url_high_, false) &&
           reader.text("tm", tm_, false) && reader.text("streamCode", streamCode_, false);
}
