#pragma once
// Field readers the detail models share on top of NQJSONModel::Reader: ints that must fit 32 bits, lists of
// texts and of models, "1"-style flags, and the small questions asked of optional texts.
//
// Threads: any thread; pure functions of their arguments.
#include "service/NQJSONModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modelfields {

using OptionalTexts = std::optional<std::vector<std::string>>;
template <class M> using OptionalModels = std::optional<std::vector<std::shared_ptr<M>>>;

// Absent or blank.
bool blank(const OptionalText& text);
// The length of an optional list; 0 when absent.
template <class M> std::size_t countOf(const OptionalModels<M>& list) {
    return list ? list->size() : 0;
}
// The text's int value; 0 for none.
int intOf(const OptionalText& text);

// An int key: a JSON number outside 32 bits fails the build rather than being cut; a text goes to the converter,
// which sets `out` itself.
bool readInt(NQJSONModel::Reader& reader, std::string_view key, int& out,
             const std::function<void(const std::string&)>& converter);

// A list of texts: a JSON array whose elements are texts (numbers as their decimal text), or a text given to the
// converter (without one a text fails). Any other element or value fails the build; absent or null gives
// `optional`.
bool readTexts(NQJSONModel::Reader& reader, std::string_view key, OptionalTexts& out, bool optional,
               const std::function<std::vector<std::string>(const std::string&)>& converter = {});

// An optional list of models: absent or null leaves `out` empty (nil); anything but an array, or one element that
// does not map, fails the build.
template <class M> bool readModels(NQJSONModel::Reader& reader, std::string_view key, OptionalModels<M>& out) {
    if (reader.json().value(key).isAbsentOrNull()) {
        return true;
    }
    std::vector<std::shared_ptr<M>> list;
    if (!reader.models(key, list, false)) {
        return false;
    }
    out = std::move(list);
    return true;
}

// A flag whose text form is true only for "1".
bool readFlag(NQJSONModel::Reader& reader, std::string_view key, bool& out);

} // namespace modelfields
