#pragma once

// The certificate authorities the app's TLS connections trust, the same for requests and for media. Any thread.

#include <string>

namespace ns {

// The file of authorities SSL_CERT_FILE names (a deployment with an authority of its own), else libcurl's bundle;
// empty when neither is known (each library's default then).
std::string trustedCertificatesFile();

} // namespace ns
