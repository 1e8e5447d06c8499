/*
 * Keeps the related entries as raw values and turns each into an item on demand.
 */
#include "Player/code/Detail/Cells/RecommendModel.h"

bool RecommendModel::readJSON(Reader& reader) {
    ns::Value list;
    if (!reader.array("r", list, false) || !list.isArray()) {
        return false;
    }
    // Reached only with a valid list, so a failed read leaves the old entries alone.
    raw_.clear();
    for (std::size_t i = 0; i < list.count(); ++i) {
        raw_.push_back(list.at(i));
    }
    // Both vectors must stay equally long, since itemAt checks the index against one and uses it
    // on both.
    built_.assign(raw_.size(), nullptr);
    return true;
}

std::shared_ptr<RecommendItem> RecommendModel::itemAt(std::size_t index) const {
    if (index >= raw_.size()) {
        return nullptr;
    }
    if (!built_[index]) {
        built_[index] = NQJSONModel::modelWithJSON<RecommendItem>(raw_[index]);
    }
    return built_[index];
}

std::vector<std::shared_ptr<RecommendItem>> RecommendModel::r() const {
    std::vector<std::shared_ptr<RecommendItem>> items;
    items.reserve(raw_.size());
    for (std::size_t i = 0; i < raw_.size(); ++i) {
        items.push_back(itemAt(i));
    }
    return items;
}
