#include "platform/foundation/TrustStore.h"

#include <curl/curl.h>

#include <cstdlib>

namespace ns {

std::string trustedCertificatesFile() {
    // Read at each use: a change of the variable holds from the next connection on.
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file) {
        return file;
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && info->cainfo ? info->cainfo : "";
}

} // namespace ns
