#pragma once

#include "service/ConnectionGate.h"
#include "service/Gateway.h"
#include "service/Registration.h"
#include "service/ServiceOptions.h"
#include "service/ServiceStorage.h"

#include <memory>
#include <string>

namespace httplib
{
class Server;
struct Request;
struct Response;
} // namespace httplib

// The HTTPS front of the service: the gateway, the pages, the archive, and a
// health check for load balancers. The clients reach the HTTPS server through
// the gate, never directly; behind a balancer that ends TLS, it speaks plain HTTP.
class ServiceServer
{
public:
    static constexpr size_t kMaxBodyBytes = 16 * 1024;
    static constexpr size_t kKeepAliveRequests = 1000;

    explicit ServiceServer(const ServiceOptions& options);
    ~ServiceServer();

    // Opens the database, loads the certificate and binds the port.
    bool Bind(std::string& error);
    int Port() const { return port_; }
    // Serves until Stop.
    void Run();
    void Stop();

private:
    using Request = httplib::Request;
    using Response = httplib::Response;

    void Routes();
    // True when the request came through the gate; others are answered 403 here.
    bool Admit(const Request& req, Response& res);
    // The client's address, as the gate saw it, of the connection the calling thread serves.
    std::string Source();
    void PostGateway(const Request& req, Response& res);
    void GetResults(const Request& req, Response& res);
    void GetFrontPage(const Request& req, Response& res);
    void PostRegistration(const Request& req, Response& res);
    void GetDownloadPage(const Request& req, Response& res);
    void GetArchive(const Request& req, Response& res);
    void GetHealth(const Request& req, Response& res);

    ServiceOptions options_;
    std::unique_ptr<ServiceStorage> database_;
    Gateway gateway_;
    Registration registration_;
    ConnectionGate gate_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
};
