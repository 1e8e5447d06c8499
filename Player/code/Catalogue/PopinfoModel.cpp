/*
 * The && chain stops at the first key that fails to read, leaving the fields after it untouched.
 */
#include "Player/code/Catalogue/PopinfoModel.h"

bool PopinfoModel::readJSON(Reader& reader) {
    return reader.text("pid", pid_, false) && reader.text("vid", vid_, false) && reader.text("title", title_, false) &&
           reader.text("subTitle", subTitle_, false) && reader.model("picCollections", picCollections_, false) &&
           reader.text("type", type_, false);
}
