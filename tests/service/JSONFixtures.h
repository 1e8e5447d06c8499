#pragma once
// JSON for the model tests: files under tests/service/fixtures, and texts parsed leniently (fragments allowed).
// Either gives an absent value when the JSON does not parse, so the model under test sees bad input.
//
// Threads: any thread.
#include "platform/foundation/JSONSerialization.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace servicetest {

inline ns::Value fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(QIRO_TEST_SOURCE_DIR) / "tests" / "service" / "fixtures" / name);
    std::stringstream text;
    text << in.rdbuf();
    auto v = ns::JSONSerialization::parse(text.str());
    return v ? *v : ns::Value();
}

inline ns::Value parse(const std::string& text) {
    auto v = ns::JSONSerialization::parse(text, true);
    return v ? *v : ns::Value();
}

} // namespace servicetest
