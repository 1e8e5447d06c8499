#pragma once

// An https server on loopback whose certificate (for 127.0.0.1 and localhost) is signed by an authority of the
// test's own, both made by the openssl command in a temporary folder: the handshake is a real one that nothing
// trusts unless told to trust authorityFile(). Routes are cpp-httplib's (ranges answered as a real server does);
// the server listens on a thread of its own until the object goes.

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

#include <httplib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

class TlsServer {
public:
    TlsServer() {
        if (!makeCertificates()) {
            return;
        }
        server_ = std::make_unique<httplib::SSLServer>(folder_.file("server.pem").c_str(),
                                                       folder_.file("server.key").c_str());
    }
    ~TlsServer() {
        if (server_) {
            server_->stop();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // Null when the certificates could not be made. Routes are added before start().
    httplib::SSLServer* server() { return server_ && server_->is_valid() ? server_.get() : nullptr; }
    bool start() {
        if (!server()) {
            return false;
        }
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            return false;
        }
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // The socket listens already; stop() ends only a server that runs.
        while (!server_->is_running()) {
            std::this_thread::yield();
        }
        return true;
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    // The authority's certificate, a trust store holding only it.
    std::string authorityFile() const { return folder_.file("authority.pem"); }
    // The server's certificate and key, for a server of a test's own under the same authority.
    std::string certificateFile() const { return folder_.file("server.pem"); }
    std::string keyFile() const { return folder_.file("server.key"); }

private:
    bool makeCertificates() {
        const std::vector<std::string> key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        auto with = [&key](std::vector<std::string> head, std::vector<std::string> tail) {
            head.insert(head.end(), key.begin(), key.end());
            head.insert(head.end(), tail.begin(), tail.end());
            return head;
        };
        return run(with({"openssl", "req", "-x509"}, {"-keyout", folder_.file("authority.key"), "-out", authorityFile(),
                                                      "-days", "2", "-subj", "/CN=test authority"})) &&
               run(with({"openssl", "req"},
                        {"-keyout", folder_.file("server.key"), "-out", folder_.file("server.csr"), "-subj",
                         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"})) &&
               run({"openssl", "x509", "-req", "-in", folder_.file("server.csr"), "-CA", authorityFile(), "-CAkey",
                    folder_.file("authority.key"), "-CAcreateserial", "-copy_extensions", "copy", "-days", "2", "-out",
                    folder_.file("server.pem")});
    }

    TempFolder folder_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

// Names a trust store in SSL_CERT_FILE while it lives, as a deployment with an authority of its own does; the
// variable is unset again afterwards.
class TrustStoreVariable {
public:
    explicit TrustStoreVariable(const std::string& file) { ::setenv("SSL_CERT_FILE", file.c_str(), 1); }
    ~TrustStoreVariable() { ::unsetenv("SSL_CERT_FILE"); }
    TrustStoreVariable(const TrustStoreVariable&) = delete;
    TrustStoreVariable& operator=(const TrustStoreVariable&) = delete;
};

} // namespace testsupport
