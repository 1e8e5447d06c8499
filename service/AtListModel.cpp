/*
 * Fills five jump targets from their JSON keys, stopping at the first read returning false.
 */
#include "service/AtListModel.h"

bool AtListModel::readJSON(Reader& reader) {
    return reader.model("at_3", atWeb_, true) && reader.model("at_4", atSubject_, true) &&
           reader.model("at_5", atWebInner_, true) && reader.model("at_6", atLiving_, true) &&
           reader.model("at_8", atTvLiving_, true);
}
