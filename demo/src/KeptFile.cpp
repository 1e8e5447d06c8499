#include "demo/src/KeptFile.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"

#include <fstream>
#include <sstream>

namespace demo {

std::optional<ns::Value> readKeptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ns::JSONSerialization::parse(text.str());
}

bool writeKeptFile(const std::string& path, const ns::Value& document, std::string* error) {
    const auto text = ns::JSONSerialization::write(document);
    if (!text) {
        if (error) {
            *error = "the document cannot be written as JSON";
        }
        return false;
    }
    return ns::FileManager::shared()->writeAtomically(path, *text, 0600, error);
}

} // namespace demo
