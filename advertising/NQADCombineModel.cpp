#include "advertising/NQADCombineModel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"

namespace {

std::vector<ns::Value> results(const ns::Value& value) {
    std::vector<ns::Value> out;
    if (value.isArray()) {
        out.assign(value.items().begin(), value.items().end());
    } else if (value.isText()) {
        const std::string& text = value.text();
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            out.emplace_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    } else if (value.isNumber()) {
        out.push_back(value);
    }
    return out;
}

std::string textOf(const ns::Value& value) {
    if (value.isText()) {
        return value.text();
    }
    return value.isNumber() ? value.description() : std::string();
}

bool merged(const ns::Value& result) {
    return result.doubleValue() > 0;
}

} // namespace

NQADCombineModel::NQADCombineModel(const ns::Value& answer)
    : ahs_(results(answer.value("ahs"))), ats_(results(answer.value("ats"))), vs_(textOf(answer.value("vs"))),
      muri_(textOf(answer.value("muri"))) {}

bool NQADCombineModel::isCombineFailed() const {
    if (isBlankString(vs_) || !merged(ns::Value(vs_))) {
        return true;
    }
    bool anyAd = false;
    for (const auto* list : {&ahs_, &ats_}) {
        for (const auto& result : *list) {
            anyAd = anyAd || merged(result);
        }
    }
    return !anyAd || isBlankString(muri_);
}

bool NQADCombineModel::isAhsSuccess(std::size_t index) const {
    return index < ahs_.size() && merged(ahs_[index]);
}
