/*
 * Picks the emptiness test by the kind of the value, so content is read only through the accessor
 * for that kind.
 */
#include "Utility/ExtensionNSString/ObjectEmpty.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"

bool isEmpty(const ns::Value& value) {
    switch (value.kind()) {
    case ns::ValueKind::Absent:
    case ns::ValueKind::Null:
        return true;
    case ns::ValueKind::Text:
        // The shared blank test makes "(null)" empty too.
        return isBlankString(value.text());
    case ns::ValueKind::Data:
        return value.bytes().empty();
    case ns::ValueKind::Array:
    case ns::ValueKind::Dictionary:
        return value.count() == 0;
    default:
        return false;
    }
}
