#pragma once

#include <httplib.h>

// The HTTP server for a balancer that ends TLS itself. It serves each connection
// as the library's own would, but tells ConnectionThreads which connection the
// calling thread serves, which the library keeps to itself for plain sockets.
class PlainHttpServer : public httplib::Server
{
private:
    bool process_and_close_socket(socket_t sock) override;
};
