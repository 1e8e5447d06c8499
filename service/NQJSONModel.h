#pragma once
// The base of the models built from the service's JSON answers, and the readings their converters share.
//
// A model reads itself from one JSON object through a Reader, naming each property's JSON key (its key map is
// simply the key it passes). Rules the readers keep:
//   - a required key that is absent or null fails the build; an optional one leaves the property empty;
//   - a text takes a JSON string unchanged and a JSON number as its decimal text;
//   - numbers and flags are always required; a JSON string for one always goes through its converter, whatever
//     the converter answers; a JSON number is taken unchanged (for a flag, non-zero is YES);
//   - a nested model takes an object built by its own rules; a list of models fails when one element fails;
//   - a value of a type the property cannot take fails the build like a missing required key.
// Raw texts that only typed readings use (JSON "episode" kept as `__episode`) are optional texts.
//
// Threads: building and reading are pure; any thread, one model at a time.
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using OptionalText = std::optional<std::string>;

class NQJSONModel {
public:
    virtual ~NQJSONModel() = default;

    // The model of one JSON object, or nullptr when the value is no object or does not fit the model.
    template <class M> static std::shared_ptr<M> modelWithJSON(const ns::Value& json) {
        if (!json.isDictionary()) {
            return nullptr;
        }
        auto model = std::make_shared<M>();
        Reader reader(json);
        if (!static_cast<NQJSONModel&>(*model).readJSON(reader)) {
            return nullptr;
        }
        return model;
    }

    // Integer value of a text: leading decimal integer after white space and a sign; 0 for none or nil.
    static std::int64_t integerOfText(const OptionalText& text);
    // The "1" rule: YES exactly when the text's integer value is 1.
    static bool isOne(const OptionalText& text);

    class Reader {
    public:
        explicit Reader(const ns::Value& json) : json_(json) {}
        const ns::Value& json() const { return json_; }
        bool text(std::string_view key, OptionalText& out, bool optional);
        bool number(std::string_view key, std::int64_t& out,
                    const std::function<std::int64_t(const std::string&)>& converter);
        bool flag(std::string_view key, bool& out, const std::function<bool(const std::string&)>& converter);
        // A JSON object kept as it is.
        bool map(std::string_view key, ns::Value& out, bool optional);
        // A JSON array kept as it is; a string goes through the converter when there is one.
        bool array(std::string_view key, ns::Value& out, bool optional,
                   const std::function<ns::Value(const std::string&)>& converter = {});
        template <class M> bool model(std::string_view key, std::shared_ptr<M>& out, bool optional) {
            ns::Value v = json_.value(key);
            if (v.isAbsentOrNull()) {
                return optional;
            }
            out = NQJSONModel::modelWithJSON<M>(v);
            return out != nullptr || optional;
        }
        template <class M>
        bool models(std::string_view key, std::vector<std::shared_ptr<M>>& out, bool optional,
                    bool dropFailing = false) {
            ns::Value v = json_.value(key);
            if (v.isAbsentOrNull()) {
                return optional;
            }
            if (!v.isArray()) {
                return false;
            }
            out.clear();
            for (std::size_t i = 0; i < v.count(); ++i) {
                auto element = NQJSONModel::modelWithJSON<M>(v.at(i));
                if (!element) {
                    if (dropFailing) {
                        continue;
                    }
                    out.clear();
                    return false;
                }
                out.push_back(std::move(element));
            }
            return true;
        }

    private:
        const ns::Value& json_;
    };

protected:
    // Fills the model; false when the object does not fit.
    virtual bool readJSON(Reader& reader) = 0;
};
