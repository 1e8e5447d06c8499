/*
 * Converts Value trees to JSON text and back, writes them as XML text, and stores them in files.
 * encode() and decode() wrap the recursive toJson() and fromJson(), which agree on how bytes and
 * marker-like keys are spelled. writeToFile() checks the tree, encodes it and hands the text to
 * FileManager or writes it directly; readFromFile() goes the opposite way. xmlText() relies on
 * checkPropertyList() having accepted the tree before xmlOf() walks it. The functions keep no
 * state between calls.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/MarkupEscaping.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace ns {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kDataMarker = "$data";
// The root is at depth 0 and each array or dictionary adds one, so a value at depth 256 is still
// handled and one at 257 is not.
constexpr int kMaxDepth = 256;

// A dictionary key "$data" would be read back as the data marker: such keys ("$data", "$$data", ...) are
// written with one more "$" and read with one less, so every tree round-trips exactly. Other keys are as given.
bool isMarkerLikeKey(std::string_view key) {
    // For "$$data" this is 2 and the rest is "data", so the key matches. "data" gives 0, "$date"
    // leaves "date", and "$$" has no other character, so none of those match.
    const auto dollars = key.find_first_not_of('$');
    return dollars != std::string_view::npos && dollars >= 1 && key.substr(dollars) == "data";
} // deeper trees are refused rather than recursing without bound

// Fills out from v and returns false at the first value JSON cannot carry here. out may be partly
// built by then, so a caller must drop it on false, as encode() does.
bool toJson(const Value& v, bool allowNull, int depth, Json& out) {
    if (depth > kMaxDepth) {
        return false;
    }
    switch (v.kind()) {
    case ValueKind::Absent:
    case ValueKind::Object:
        return false;
    case ValueKind::Null:
        if (!allowNull) {
            return false;
        }
        out = nullptr;
        return true;
    case ValueKind::Bool:
        out = v.boolValue();
        return true;
    case ValueKind::Integer:
        out = v.integerValue();
        return true;
    case ValueKind::Double: {
        double d = v.doubleValue();
        // JSON has no NaN or infinity; the library would write them as null, and the number would
        // be lost on reading.
        if (!std::isfinite(d)) {
            return false;
        }
        out = d;
        return true;
    }
    case ValueKind::Text:
        out = v.text();
        return true;
    case ValueKind::Data:
        // Bytes 01 02 03 become {"$data": "AQID"}. The wrapper object is what lets fromJson() tell
        // bytes from a text that happens to be base64.
        out = Json::object();
        out[kDataMarker] = base64Encode(std::span<const std::uint8_t>(v.bytes()));
        return true;
    case ValueKind::Array:
        out = Json::array();
        for (const Value& item : v.items()) {
            Json j;
            if (!toJson(item, allowNull, depth + 1, j)) {
                return false;
            }
            out.push_back(std::move(j));
        }
        return true;
    case ValueKind::Dictionary:
        out = Json::object();
        for (const auto& [key, item] : v.entries()) {
            Json j;
            if (!toJson(item, allowNull, depth + 1, j)) {
                return false;
            }
            // Without the extra "$", a dictionary holding just a "$data" text could come back as
            // bytes.
            out[isMarkerLikeKey(key) ? "$" + key : key] = std::move(j);
        }
        return true;
    }
    return false;
}

Value fromJson(const Json& j, int depth) {
    if (depth > kMaxDepth) {
        return Value();
    }
    switch (j.type()) {
    case Json::value_t::null:
        return Value::null();
    case Json::value_t::boolean:
        return Value(j.get<bool>());
    case Json::value_t::number_integer:
        return Value(j.get<std::int64_t>());
    // The parser reports integers without a minus sign as unsigned, so 5 arrives here while -5
    // takes the signed case above.
    case Json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        return Value(u);
    }
    case Json::value_t::number_float:
        return Value(j.get<double>());
    case Json::value_t::string:
        return Value(j.get<std::string>());
    case Json::value_t::array: {
        Value::Items items;
        items.reserve(j.size());
        for (const Json& item : j) {
            items.push_back(fromJson(item, depth + 1));
        }
        return Value::arrayOf(std::move(items));
    }
    case Json::value_t::object: {
        // Only a single entry with this key and a text value is tried as bytes. Anything else,
        // such as {"$data": 5} or a text that base64Decode() refuses, is read below as an ordinary
        // dictionary.
        if (j.size() == 1 && j.begin().key() == kDataMarker && j.begin().value().is_string()) {
            if (auto bytes = base64Decode(j.begin().value().get_ref<const std::string&>())) {
                return Value::data(std::move(*bytes));
            }
        }
        Value::Entries entries;
        entries.reserve(j.size());
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // Undoes the escaping of toJson(). The test on key[1] requires at least two "$", so
            // "$$data" becomes "$data" while a plain "$data" that was not taken as bytes keeps its
            // name.
            entries.emplace_back(key.size() > 1 && key[1] == '$' && isMarkerLikeKey(key) ? key.substr(1) : key,
                                 fromJson(it.value(), depth + 1));
        }
        return Value::dictionaryOf(std::move(entries));
    }
    default: // binary, discarded
        return Value();
    }
}

// Accepts the same kinds and depth as toJson() with allowNull false, but builds nothing. One bad
// value anywhere refuses the whole tree.
bool checkPropertyList(const Value& v, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    switch (v.kind()) {
    case ValueKind::Absent:
    case ValueKind::Null:
    case ValueKind::Object:
        return false;
    case ValueKind::Double:
        return std::isfinite(v.doubleValue());
    case ValueKind::Array:
        for (const Value& item : v.items()) {
            if (!checkPropertyList(item, depth + 1)) {
                return false;
            }
        }
        return true;
    case ValueKind::Dictionary:
        for (const auto& entry : v.entries()) {
            if (!checkPropertyList(entry.second, depth + 1)) {
                return false;
            }
        }
        return true;
    default:
        return true;
    }
}

void escapeXml(std::string_view text, std::string& out) {
    appendEscapedMarkup(text, out, false);
}

// Appends v, indented by tabs and ended by a newline. It cannot report failure, so the tree must
// have passed checkPropertyList(), which also bounds the recursion.
void xmlOf(const Value& v, int indent, std::string& out) {
    std::string pad(static_cast<std::size_t>(indent), '\t');
    out += pad;
    switch (v.kind()) {
    case ValueKind::Bool:
        out += v.boolValue() ? "<true/>" : "<false/>";
        break;
    case ValueKind::Integer:
        out += "<integer>" + std::to_string(v.integerValue()) + "</integer>";
        break;
    case ValueKind::Double:
        out += "<real>" + v.description() + "</real>";
        break;
    case ValueKind::Text:
        out += "<string>";
        escapeXml(v.text(), out);
        out += "</string>";
        break;
    case ValueKind::Data:
        out += "<data>" + base64Encode(std::span<const std::uint8_t>(v.bytes())) + "</data>";
        break;
    case ValueKind::Array:
        if (v.empty()) {
            out += "<array/>";
            break;
        }
        out += "<array>\n";
        for (const Value& item : v.items()) {
            xmlOf(item, indent + 1, out);
        }
        // The pad added at the top served the opening tag; the closing tag starts a new line and
        // needs its own.
        out += pad + "</array>";
        break;
    case ValueKind::Dictionary:
        if (v.empty()) {
            out += "<dict/>";
            break;
        }
        out += "<dict>\n";
        for (const auto& [key, item] : v.entries()) {
            // The key sits one tab deeper than its dictionary, level with the value that xmlOf()
            // indents by indent + 1.
            out += pad + "\t<key>";
            escapeXml(key, out);
            out += "</key>\n";
            xmlOf(item, indent + 1, out);
        }
        out += pad + "</dict>";
        break;
    default: // excluded by isPropertyList
        break;
    }
    out += "\n";
}

} // namespace

std::optional<std::string> PropertyList::xmlText(const Value& v) {
    if (!isPropertyList(v)) {
        return std::nullopt;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\">\n";
    xmlOf(v, 0, out);
    out += "</plist>\n";
    return out;
}

bool PropertyList::isPropertyList(const Value& v) {
    return checkPropertyList(v, 0);
}

std::optional<std::string> PropertyList::encode(const Value& v, bool allowNull) {
    Json j;
    if (!toJson(v, allowNull, 0, j)) {
        return std::nullopt;
    }
    // Invalid UTF-8 in a text is written replaced rather than failing the whole tree.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Value> PropertyList::decode(std::string_view text) {
    // With exceptions off, malformed text yields a discarded value, which the next test turns into
    // nullopt.
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        return std::nullopt;
    }
    return fromJson(j, 0);
}

bool PropertyList::writeToFile(const Value& tree, const std::string& path, bool atomically) {
    // The root must be a container because readFromFile() refuses any other. Testing before the
    // file is opened means a refused tree leaves an existing file as it was.
    if (!(tree.isDictionary() || tree.isArray()) || !isPropertyList(tree)) {
        return false;
    }
    auto text = encode(tree);
    if (!text) {
        return false;
    }
    auto files = FileManager::shared();
    if (atomically) {
        return files->writeAtomically(path, *text);
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const char* p = text->data();
    std::size_t left = text->size();
    while (left > 0) {
        // write() may take fewer bytes than asked, so p and left advance by what it took: 10 bytes
        // with 4 taken leaves 6 for the next pass. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Some file systems report a delayed write error only on close, so its result decides success.
    return ::close(fd) == 0;
}

std::optional<Value> PropertyList::readFromFile(const std::string& path) {
    auto bytes = FileManager::shared()->contentsAtPath(path);
    if (!bytes) {
        return std::nullopt;
    }
    auto tree = decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // decode() also accepts fragments such as a bare 5; they are refused here, matching the roots
    // writeToFile() allows.
    if (!tree || !(tree->isDictionary() || tree->isArray())) {
        return std::nullopt;
    }
    return tree;
}

} // namespace ns
