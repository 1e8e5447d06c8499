/*
 * Reads JSON fields into model members: range-checked ints, lists of texts and flags. For ints and
 * lists the raw value is looked at first, then the conversion is left to the reader, with a
 * converter taking values that arrive as text. A false result tells the caller to give up building
 * the model.
 */
#include "service/ModelFieldReaders.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/Strings.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace modelfields {

namespace {

// A JSON number outside 32 bits cannot be an int of a model: the object is refused rather than cut.
bool fitsInt(const ns::Value& v) {
    if (v.isDouble()) {
        double d = v.doubleValue();
        // NaN and infinities are refused first; 2147483648.0 fails because it is one above
        // INT_MAX.
        return std::isfinite(d) && d >= INT_MIN && d <= INT_MAX;
    }
    if (v.isInteger()) {
        return v.integerValue() >= INT_MIN && v.integerValue() <= INT_MAX;
    }
    return true;
}

} // namespace

bool blank(const OptionalText& text) {
    return !text || isBlankString(*text);
}

int intOf(const OptionalText& text) {
    return text ? ns::intValue(*text) : 0;
}

bool readInt(NQJSONModel::Reader& reader, std::string_view key, int& out,
             const std::function<void(const std::string&)>& converter) {
    if (!fitsInt(reader.json().value(key))) {
        return false;
    }
    std::int64_t value = out;
    // The converter writes `out` itself, so its result is handed back as the number and the
    // assignment below stores the same value again.
    bool ok = reader.number(key, value, [&](const std::string& s) {
        converter(s);
        return static_cast<std::int64_t>(out);
    });
    if (ok) {
        out = static_cast<int>(value);
    }
    return ok;
}

bool readTexts(NQJSONModel::Reader& reader, std::string_view key, OptionalTexts& out, bool optional,
               const std::function<std::vector<std::string>(const std::string&)>& converter) {
    ns::Value v = reader.json().value(key);
    if (v.isText() && converter) {
        out = converter(v.text());
        return true;
    }
    if (v.isAbsentOrNull()) {
        return optional;
    }
    ns::Value array;
    if (!reader.array(key, array, false)) {
        return false;
    }
    std::vector<std::string> texts;
    for (const ns::Value& element : array) {
        // The reader converts values by key, so a bare element is wrapped in a one-entry
        // dictionary to get the same text rules; a null element fails as required.
        ns::Value holder = ns::Value::dictionaryOf({{"v", element}});
        NQJSONModel::Reader elementReader(holder);
        OptionalText text;
        if (!elementReader.text("v", text, false)) {
            return false;
        }
        texts.push_back(std::move(*text));
    }
    // Assigned after the loop, so a bad element leaves `out` as it was.
    out = std::move(texts);
    return true;
}

bool readFlag(NQJSONModel::Reader& reader, std::string_view key, bool& out) {
    return reader.flag(key, out, [](const std::string& s) { return NQJSONModel::isOne(s); });
}

} // namespace modelfields
