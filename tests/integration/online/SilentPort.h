#pragma once

namespace TestPeers
{

// A port where something listens but never answers, and one that refuses.
class SilentPort
{
public:
    SilentPort();
    ~SilentPort();
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};
int RefusedPort();

} // namespace TestPeers
