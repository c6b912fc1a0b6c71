#pragma once

#include "service/AddressRange.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The service's public socket. It accepts the clients itself and relays each
// connection to the HTTPS server listening on a Unix socket in a folder only
// this user may enter (a loopback port would let local clients skip all this),
// so that slow or silent clients cost a few buffers here instead of a server
// thread: a connection reaches the server only once its first TLS record is
// complete, every request (the handshake included) must arrive whole within
// kRequestSeconds, a connection that moves nothing for kIdleSeconds is closed,
// and one client address may hold at most a set number of connections.
// Behind a load balancer the client's address is the one the balancer names in
// a PROXY header (version 2): required from the trusted balancers, and never
// honoured from anyone else. Where the balancer ends TLS, the gate relays
// plain HTTP instead.
class ConnectionGate
{
public:
    static constexpr int kRequestSeconds = 10;
    static constexpr int kIdleSeconds = 30;
    static constexpr int kMaxConnections = 512;
    static constexpr int kDefaultMaxPerAddress = 32;
    // Descriptors kept for the database, the listeners and the files the server opens.
    static constexpr int kReservedDescriptors = 64;

    explicit ConnectionGate(int maxPerAddress = kDefaultMaxPerAddress, std::vector<AddressRange> trustedProxies = {},
                            bool plainHttp = false);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Binds the public socket; the port it got (port 0 picks one), or -1 with a message.
    int Listen(const std::string& host, int port, std::string& error);
    // Makes the private folder; the path for the server's socket in it, or empty with a message.
    // The folder goes with the gate.
    std::string PrivateSocket(std::string& error);
    // Relays until Stop, to the server listening on PrivateSocket's path.
    void Run();
    void Stop();

    // For the server's threads, by the socket name of the gate's own end of a relayed connection:
    // the client's address (empty for a connection that did not come through the gate) ...
    std::string SourceOf(const std::string& relay);
    // ... and the news that its current request has arrived whole.
    void RequestArrived(const std::string& relay);

private:
    struct Link;
    using Clock = std::chrono::steady_clock;

    enum class Connected { Yes, Busy, Failed };

    void Accept();
    Connected ConnectBackend(Link& link);
    // Moves what can be moved; false when the link is finished.
    bool Pump(Link& link, short clientEvents, short backendEvents);
    // Takes a trusted balancer's header off the front of what the client sent; false when it is bad.
    bool TakeProxyHeader(Link& link);
    // Counts the link against its client address; false when that address holds its share already.
    bool Count(Link& link);
    // Whether the first request (the TLS ClientHello, or an HTTP request's head) is here whole.
    bool FirstRequestHere(const Link& link) const;
    void Close(Link& link);

    int maxPerAddress_;
    std::vector<AddressRange> trusted_;
    bool plainHttp_ = false;
    int capacity_ = kMaxConnections;
    Clock::time_point acceptPausedUntil_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::string folder_;
    std::string backendPath_;
    std::string relayPrefix_; // of the names of the gate's ends towards the server
    unsigned long long relayCount_ = 0;
    bool backendBusy_ = false; // a link waits for room in the server's queue of new connections
    std::vector<std::unique_ptr<Link>> links_;
    std::map<std::string, int> perAddress_;
    std::mutex mutex_; // guards what the server's threads read or write below
    std::map<std::string, Link*> byRelay_;
};
