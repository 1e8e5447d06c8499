/*
 * Reads a home block in one short-circuiting chain, so the first key that fails ends the read; the
 * posters stay raw until video() maps them.
 */
#include "Player/code/Catalogue/BlockModel.h"

#include "Player/code/Catalogue/CatalogueModels.h"
#include "service/ModelFieldReaders.h"

bool BlockModel::readJSON(Reader& reader) {
    return reader.text("cname", cname_, false) && reader.text("cate", cate_, false) &&
           catalogue::readOneFlag(reader, "islink", islink_) && catalogue::readOneFlag(reader, "ismask", ismask_) &&
           modelfields::readInt(reader, "stampnum", stampnum_,
                                [this](const std::string& s) { stampnum_ = static_cast<int>(integerOfText(s)); }) &&
           reader.array("video", rawVideo_, false);
}

const std::vector<std::shared_ptr<MovieDetailModel>>& BlockModel::video() const {
    // The list is built once and kept, even when empty, so callers share the same poster objects.
    if (!video_) {
        video_ = catalogue::mapList<MovieDetailModel>(rawVideo_);
    }
    return *video_;
}
