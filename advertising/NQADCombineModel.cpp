/*
 * Turns a loosely typed answer into lists of result texts and judges from them whether the merge
 * can be used. Parsing happens once, in the constructor; the queries then work on the stored
 * texts.
 */
#include "advertising/NQADCombineModel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"

#include <cstdlib>

namespace {

std::string textOf(const ns::Value& value);

// Absent and empty differ: a blank text or an unsupported kind gives nullopt, an empty array an
// empty list.
std::optional<std::vector<std::string>> results(const ns::Value& value) {
    std::vector<std::string> out;
    if (value.isArray()) {
        for (const auto& item : value.items()) {
            out.push_back(textOf(item));
        }
    } else if (value.isText()) {
        const std::string& text = value.text();
        if (isBlankString(text)) {
            return std::nullopt;
        }
        std::size_t start = 0;
        for (;;) {
            // Empty pieces are kept, so later results hold their positions: "1,,0" gives "1", ""
            // and "0".
            const std::size_t comma = text.find(',', start);
            out.emplace_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    } else if (value.isNumber()) {
        out.push_back(value.description());
    } else {
        return std::nullopt;
    }
    return out;
}

std::string textOf(const ns::Value& value) {
    if (value.isText()) {
        return value.text();
    }
    return value.isNumber() ? value.description() : std::string();
}

// Statuses count by their integer value.
bool merged(const std::string& result) {
    // atoi gives 0 when no digits lead the text, so "2" passes while "0", "-1" and "" fail.
    return std::atoi(result.c_str()) > 0;
}

} // namespace

NQADCombineModel::NQADCombineModel(const ns::Value& answer)
    : ahs_(results(answer.value("ahs"))), ats_(results(answer.value("ats"))), vs_(textOf(answer.value("vs"))),
      muri_(textOf(answer.value("muri"))) {}

bool NQADCombineModel::isCombineFailed() const {
    if (isBlankString(vs_) || !merged(vs_)) {
        return true;
    }
    // One merged ad from either list is enough: ahs "0,0" with ats "1" passes. An absent list
    // counts as empty.
    bool anyAd = false;
    for (const auto* list : {&ahs_, &ats_}) {
        for (const auto& result : list->value_or(std::vector<std::string>())) {
            anyAd = anyAd || merged(result);
        }
    }
    return !anyAd || isBlankString(muri_);
}

bool NQADCombineModel::isAhsSuccess(std::size_t index) const {
    return ahs_ && index < ahs_->size() && merged((*ahs_)[index]);
}
