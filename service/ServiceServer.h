#pragma once

#include "service/ConnectionGate.h"
#include "service/Gateway.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceOptions.h"

#include <memory>
#include <string>

namespace httplib
{
class SSLServer;
}

// The HTTPS front of the service: the gateway, the pages, the archive. The
// clients reach the HTTPS server through the gate, never directly.
class ServiceServer
{
public:
    static constexpr size_t MaxBodyBytes = 16 * 1024;
    static constexpr int ResultsPerPage = 50;

    explicit ServiceServer(const ServiceOptions& options);
    ~ServiceServer();

    // Opens the database, loads the certificate and binds the port.
    bool Bind(std::string& error);
    int Port() const { return port_; }
    // Serves until Stop.
    void Run();
    void Stop();

private:
    void Routes();

    ServiceOptions options_;
    ServiceDatabase database_;
    Gateway gateway_;
    ConnectionGate gate_;
    int backendPort_ = 0;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
};
