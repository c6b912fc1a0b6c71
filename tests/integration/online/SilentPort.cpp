/*
 * Opens a loopback TCP socket on a port the kernel picks, listens with a backlog of 4 and never
 * accepts, so connections are queued but never answered. RefusedPort makes one and lets it close,
 * returning a port nobody listens on anymore.
 */
#include "SilentPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestPeers
{

SilentPort::SilentPort()
{
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Any failed step leaves port_ at 0.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(socket_, 4) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    port_ = ntohs(addr.sin_port);
}

SilentPort::~SilentPort()
{
    if (socket_ >= 0)
        ::close(socket_);
}

int RefusedPort()
{
    SilentPort closed;
    return closed.Port(); // closed again when it goes out of scope
}

} // namespace TestPeers
