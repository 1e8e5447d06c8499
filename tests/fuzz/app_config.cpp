// The configuration file (--config) from outside: read as the app reads it at start, then the service's part.
// Nothing may crash or recurse without bound, and a refusal is one line.
#include "app/AppConfiguration.h"
#include "service/ServiceConfiguration.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto config = AppConfiguration::loadFromText(text, &error);
    if (config) {
        error.clear();
        if (!config->makeServiceConfiguration("http://127.0.0.1:1", &error) && error.empty()) {
            std::abort(); // refused without a reason
        }
    }
    if (error.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
