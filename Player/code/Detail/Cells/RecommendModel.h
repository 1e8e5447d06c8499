#pragma once
// The related-videos answer: "r", the albums and videos related to the one shown, each a RecommendItem. The list
// keeps the raw objects and builds an element's item the first time it is read; an element that does not fit
// reads as absent and is tried again on the next read. No model is made without "r" (or when it is no list).
//
// Threads: made and read on the main thread; replaced, not changed, by the next answer.
#include "Player/code/Detail/Cells/RecommendItem.h"
#include "platform/foundation/Value.h"
#include "service/NQJSONModel.h"

#include <memory>
#include <vector>

class RecommendModel : public NQJSONModel {
public:
    // Number of related entries.
    std::size_t count() const { return raw_.size(); }
    // The entry at index, or null when it is beyond the list or does not fit.
    std::shared_ptr<RecommendItem> itemAt(std::size_t index) const;
    // Every entry, absent ones as null.
    std::vector<std::shared_ptr<RecommendItem>> r() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    std::vector<ns::Value> raw_;
    mutable std::vector<std::shared_ptr<RecommendItem>> built_;
};
