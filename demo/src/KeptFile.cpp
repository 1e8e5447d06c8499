/*
 * Reads files whole and stores one JSON document per file, with readKeptFile and writeKeptFile
 * converting between text and ns::Value on top of plain byte access.
 */
#include "demo/src/KeptFile.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace demo {

std::optional<std::string> readWholeFile(const std::string& path) {
    // A folder opens as a stream that reads nothing: it is no file.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<ns::Value> readKeptFile(const std::string& path) {
    const auto text = readWholeFile(path);
    return text ? ns::JSONSerialization::parse(*text) : std::nullopt;
}

bool writeKeptFile(const std::string& path, const ns::Value& document, std::string* error) {
    // Serialising comes before any file access, so a document that has no JSON form leaves the
    // kept file untouched. The caller may pass a null error, hence the check.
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
