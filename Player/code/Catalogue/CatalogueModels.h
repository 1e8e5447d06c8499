#pragma once
// Helpers the catalogue's answer models share: lists kept raw in the answer and mapped to their models the first
// time they are read, and the "1"-only flag of the home answer.
//
// Threads: pure; any thread.
#include "service/NQJSONModel.h"

#include <memory>
#include <vector>

namespace catalogue {

// The models of a raw JSON list; elements that do not map are left out, so readers never meet a hole.
template <class M> std::vector<std::shared_ptr<M>> mapList(const ns::Value& raw) {
    std::vector<std::shared_ptr<M>> out;
    if (!raw.isArray()) {
        return out;
    }
    for (std::size_t i = 0; i < raw.count(); ++i) {
        if (auto model = NQJSONModel::modelWithJSON<M>(raw.at(i))) {
            out.push_back(std::move(model));
        }
    }
    return out;
}

// A required flag whose text is YES only when its integer value is exactly 1.
bool readOneFlag(NQJSONModel::Reader& reader, std::string_view key, bool& out);

} // namespace catalogue
