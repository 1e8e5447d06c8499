// Stored files read back by the platform: property-list text and keyed archives. Any bytes give a value or none;
// a value read is written again and reads back equal.
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto tree = ns::PropertyList::decode(text)) {
        if (auto again = ns::PropertyList::encode(*tree, true)) {
            auto reread = ns::PropertyList::decode(*again);
            if (!reread || !(*reread == *tree)) {
                std::abort(); // an encoded list must decode to the same value
            }
        }
        (void)ns::PropertyList::xmlText(*tree);
    }
    std::span<const std::uint8_t> bytes(data, size);
    if (auto root = ns::KeyedArchiver::unarchive(bytes)) {
        auto archived = ns::KeyedArchiver::archive(*root);
        auto reread = ns::KeyedArchiver::unarchive(archived);
        if (!reread || !(*reread == *root)) {
            std::abort(); // an archive must unarchive to the same value
        }
    }
    return 0;
}
