/*
 * Builds the order list from JSON, storing the total only once both reads succeed.
 */
#include "service/UCConsumeModel.h"

#include "service/ModelFieldReaders.h"

bool UCConsumeModel::readJSON(Reader& reader) {
    OptionalText total;
    if (!reader.text("total", total, false) || !modelfields::readModels(reader, "data", data_)) {
        return false;
    }
    total_ = *total;
    return true;
}
