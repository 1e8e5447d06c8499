/*
 * Reads the home answer in two stages: parsing only stores the raw lists, and the first call of
 * each list getter builds its models into a mutable optional, so these const getters do write to
 * the object.
 */
#include "Player/code/Catalogue/IndexModel.h"

#include "Player/code/Catalogue/CatalogueModels.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"

// The chain stops at the first read that returns false, so the fields after it keep their earlier
// values.
bool IndexModel::readJSON(Reader& reader) {
    return reader.array("block", rawBlock_, false) && reader.array("bootimg", rawBootimg_, false) &&
           reader.array("focuspic", rawFocuspic_, false) && reader.model("popinfo", popinfo_, true);
}

const std::vector<std::shared_ptr<BlockModel>>& IndexModel::block() const {
    if (!block_) {
        block_ = catalogue::mapList<BlockModel>(rawBlock_);
    }
    return *block_;
}

const std::vector<std::shared_ptr<BootimgModel>>& IndexModel::bootimg() const {
    if (!bootimg_) {
        bootimg_ = catalogue::mapList<BootimgModel>(rawBootimg_);
    }
    return *bootimg_;
}

const std::vector<std::shared_ptr<MovieDetailModel>>& IndexModel::focuspic() const {
    if (!focuspic_) {
        focuspic_ = catalogue::mapList<MovieDetailModel>(rawFocuspic_);
    }
    return *focuspic_;
}

bool IndexModel::isPushPicExisted(const std::string& name) const {
    if (isBlankString(name)) {
        return false;
    }
    for (const auto& picture : bootimg()) {
        if (picture->getPushPicName() == name) {
            return true;
        }
    }
    return false;
}
