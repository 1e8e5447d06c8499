/*
 * Wraps a value tree in a marked envelope dictionary, encodes that as property-list text and
 * returns its bytes; reading reverses the steps and hands out the root only when marker, root key
 * and requested shape all hold. The file variants put FileManager around the same two byte
 * functions, so both routes apply the same checks. Failure shows in the result, as empty bytes,
 * false or nullopt.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace ns {

namespace {

// The envelope tells our archives from any other bytes; a nil root is an envelope without "root".
constexpr const char* kArchiverKey = "$archiver";
constexpr const char* kArchiverName = "qiro.keyed";
constexpr const char* kVersionKey = "$version";
constexpr const char* kRootKey = "root";

// An empty container passes, so an empty array satisfies both ArrayOfTexts and
// ArrayOfDictionaries. Anything that is not an array is walked through entries(), so callers check
// the container kind first.
bool allOf(const Value& container, bool (Value::*test)() const) {
    if (container.isArray()) {
        for (const Value& item : container.items()) {
            if (!(item.*test)()) {
                return false;
            }
        }
    } else {
        for (const auto& entry : container.entries()) {
            if (!(entry.second.*test)()) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool KeyedArchiver::hasShape(const Value& v, Shape shape) {
    switch (shape) {
    case Shape::Any:
        return v.exists();
    case Shape::Text:
        return v.isText();
    case Shape::Number:
        return v.isNumber();
    case Shape::Data:
        return v.isData();
    case Shape::Array:
        return v.isArray();
    case Shape::Dictionary:
        return v.isDictionary();
    case Shape::ArrayOfTexts:
        return v.isArray() && allOf(v, &Value::isText);
    case Shape::ArrayOfDictionaries:
        return v.isArray() && allOf(v, &Value::isDictionary);
    case Shape::DictionaryOfTexts:
        return v.isDictionary() && allOf(v, &Value::isText);
    }
    return false;
}

Value::Bytes KeyedArchiver::archive(const Value& root) {
    Value envelope = Value::dictionaryOf({{kArchiverKey, kArchiverName}, {kVersionKey, 1}});
    if (root.exists()) {
        envelope.set(kRootKey, root);
    }
    auto text = PropertyList::encode(envelope, /*allowNull=*/true);
    if (!text) {
        return {};
    }
    return Value::Bytes(text->begin(), text->end());
}

std::optional<Value> KeyedArchiver::unarchive(std::span<const std::uint8_t> bytes, Shape shape) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    auto envelope = PropertyList::decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The order matters: the null test guards the two reads after it. The text "a" archived and
    // read back with Shape::Number passes here and is turned away by hasShape below.
    if (!envelope || envelope->text(kArchiverKey) != kArchiverName || !envelope->hasKey(kRootKey)) {
        return std::nullopt;
    }
    Value root = envelope->value(kRootKey);
    if (!hasShape(root, shape)) {
        return std::nullopt;
    }
    return root;
}

bool KeyedArchiver::archiveToFile(const Value& root, const std::string& path) {
    Value::Bytes bytes = archive(root);
    // Stops before the write, so a failed encode leaves the file at path as it was.
    if (bytes.empty()) {
        return false;
    }
    return FileManager::shared()->writeAtomically(path, std::span<const std::uint8_t>(bytes));
}

std::optional<Value> KeyedArchiver::unarchiveFile(const std::string& path, Shape shape) {
    auto bytes = FileManager::shared()->contentsAtPath(path);
    if (!bytes) {
        return std::nullopt;
    }
    return unarchive(*bytes, shape);
}

} // namespace ns
