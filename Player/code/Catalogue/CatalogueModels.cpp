/*
 * Reads a flag by handing the reader isOne as its rule for text.
 */
#include "Player/code/Catalogue/CatalogueModels.h"

namespace catalogue {

bool readOneFlag(NQJSONModel::Reader& reader, std::string_view key, bool& out) {
    return reader.flag(key, out, [](const std::string& text) { return NQJSONModel::isOne(text); });
}

} // namespace catalogue
