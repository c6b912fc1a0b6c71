#include "service/ConnectionGate.h"

#include "service/ProxyHeader.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

namespace
{
constexpr size_t kBufferBytes = 64 * 1024;
constexpr size_t kTlsHeaderBytes = 5;

void NonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

std::string AddressText(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        // An IPv4 client on an IPv6 socket is the same client as on an IPv4 one, or as a balancer names it.
        if (IN6_IS_ADDR_V4MAPPED(&a))
            ::inet_ntop(AF_INET, &a.s6_addr[12], text, sizeof text);
        else
            ::inet_ntop(AF_INET6, &a, text, sizeof text);
    }
    return text;
}

// Reads into buffer up to its limit; false on end of stream or error.
bool Fill(int fd, std::string& buffer)
{
    char chunk[16 * 1024];
    while (buffer.size() < kBufferBytes) {
        const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, kBufferBytes - buffer.size()), 0);
        if (n > 0) {
            buffer.append(chunk, static_cast<size_t>(n));
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
}

// Writes what it can; false on error.
bool Drain(int fd, std::string& buffer)
{
    while (!buffer.empty()) {
        const ssize_t n = ::send(fd, buffer.data(), buffer.size(), MSG_NOSIGNAL);
        if (n > 0) {
            buffer.erase(0, static_cast<size_t>(n));
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
}
// Each admitted connection holds three descriptors (the client's, the relay's and the server's end of the
// relay): past the process's limit every accept fails and everyone is refused, so admit no more than fit.
int DescriptorCapacity(int wanted, int reserved)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const rlim_t spare = limit.rlim_cur > static_cast<rlim_t>(reserved) ? limit.rlim_cur - reserved : 0;
    return static_cast<int>(std::clamp<rlim_t>(spare / 3, 1, static_cast<rlim_t>(wanted)));
}
} // namespace

struct ConnectionGate::Link {
    int Client = -1;
    int Backend = -1;
    std::string Relay;   // the socket name of the gate's end towards the server
    std::string Address; // the client's: the peer's, or the one a trusted balancer named
    std::string Peer;
    bool AwaitingHeader = false; // from a trusted balancer, whose header comes first
    bool Counted = false;        // against Address's share of connections
    std::string Up;              // client to server
    std::string Down;            // server to client
    bool ClientDone = false;
    bool BackendDone = false;
    std::optional<Clock::time_point> PendingSince;
    Clock::time_point LastActivity;
    std::atomic<bool> Arrived{false};
};

ConnectionGate::ConnectionGate(int maxPerAddress, std::vector<AddressRange> trustedProxies, bool plainHttp)
    : maxPerAddress_(maxPerAddress), trusted_(std::move(trustedProxies)), plainHttp_(plainHttp),
      capacity_(DescriptorCapacity(kMaxConnections, kReservedDescriptors))
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
    // Unguessable, so that no other local process takes the names first.
    std::random_device random;
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "kestrova-gate-%08x%08x-", random(), random());
    relayPrefix_ = prefix;
}

ConnectionGate::~ConnectionGate()
{
    for (auto& link : links_)
        Close(*link);
    for (const int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string ConnectionGate::PrivateSocket(std::string& error)
{
    if (!folder_.empty()) {
        error = "the private folder exists already: " + folder_;
        return {};
    }
    // The socket's whole path must fit in its address: a TMPDIR that is unset, relative, unusable or too long
    // gives way to /tmp.
    const std::string name = "/kestrova-service.XXXXXX";
    const std::string socket = "/server";
    std::vector<std::string> parents;
    if (const char* tmp = std::getenv("TMPDIR"); tmp && tmp[0] == '/') {
        std::string parent = tmp;
        while (parent.size() > 1 && parent.back() == '/')
            parent.pop_back();
        parents.push_back(parent == "/" ? std::string() : parent);
    }
    parents.push_back("/tmp");
    for (const std::string& parent : parents) {
        std::string pattern = parent + name;
        if (pattern.size() + socket.size() >= sizeof(sockaddr_un{}.sun_path))
            continue;
        // mkdtemp makes the folder with mode 0700, and never follows or reuses what is there already.
        if (::mkdtemp(pattern.data()) == nullptr)
            continue;
        folder_ = pattern;
        backendPath_ = folder_ + socket;
        return backendPath_;
    }
    error = "cannot make a private folder in /tmp";
    return {};
}

int ConnectionGate::Listen(const std::string& host, int port, std::string& error)
{
    error = "cannot listen on " + host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (wake_[0] < 0 || ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    for (addrinfo* ai = found; ai && listener_ < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        // Quick restarts, but never port sharing: a second service on this port must fail.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0)
            listener_ = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (listener_ < 0)
        return -1;
    NonBlocking(listener_);
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &size);
    error.clear();
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

void ConnectionGate::Stop()
{
    if (wake_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
    }
}

std::string ConnectionGate::SourceOf(const std::string& relay)
{
    std::lock_guard lock(mutex_);
    const auto it = relay.empty() ? byRelay_.end() : byRelay_.find(relay);
    return it == byRelay_.end() ? std::string() : it->second->Address;
}

void ConnectionGate::RequestArrived(const std::string& relay)
{
    std::lock_guard lock(mutex_);
    const auto it = relay.empty() ? byRelay_.end() : byRelay_.find(relay);
    if (it != byRelay_.end())
        it->second->Arrived = true;
}

void ConnectionGate::Accept()
{
    while (static_cast<int>(links_.size()) < capacity_) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Out of descriptors or memory the listener stays readable: wait a little instead of spinning.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(100);
            return;
        }
        const bool balancer = std::any_of(trusted_.begin(), trusted_.end(), [&](const AddressRange& range) {
            return range.Contains(reinterpret_cast<const sockaddr&>(peer));
        });
        // Answers leave in several writes (TLS records): none may wait for the client's acknowledgement.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto link = std::make_unique<Link>();
        link->Client = fd;
        link->Peer = AddressText(peer);
        link->Address = link->Peer;
        link->AwaitingHeader = balancer;
        link->LastActivity = Clock::now();
        link->PendingSince = link->LastActivity;
        // Where TLS ends at the balancer, nobody else is let in to speak plain HTTP.
        const bool refused = plainHttp_ && !trusted_.empty() && !balancer;
        // A balancer's connections count against the clients it names, once its header has named them.
        if (refused || (!balancer && !Count(*link))) {
            ::close(fd);
            continue;
        }
        links_.push_back(std::move(link));
    }
}

ConnectionGate::Connected ConnectionGate::ConnectBackend(Link& link)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Connected::Failed;
    // Named, in the abstract namespace, so that the server's end sees the name as its peer. The kernel's own
    // picks come from about a million and return after a close, when a server thread may still be serving the
    // closed connection and would take a newer client's address: these names never return in one run.
    const std::string relay = std::string(1, '\0') + relayPrefix_ + std::to_string(++relayCount_);
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    std::memcpy(local.sun_path, relay.data(), relay.size());
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::memcpy(to.sun_path, backendPath_.c_str(), backendPath_.size() + 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local),
               static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + relay.size())) != 0) {
        ::close(fd);
        return Connected::Failed;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        const bool busy = errno == EAGAIN || errno == EINTR;
        ::close(fd);
        return busy ? Connected::Busy : Connected::Failed;
    }
    link.Backend = fd;
    link.Relay = relay;
    std::lock_guard lock(mutex_);
    byRelay_[link.Relay] = &link;
    return Connected::Yes;
}

bool ConnectionGate::Count(Link& link)
{
    int& count = perAddress_[link.Address];
    if (count >= maxPerAddress_)
        return false;
    ++count;
    link.Counted = true;
    return true;
}

bool ConnectionGate::TakeProxyHeader(Link& link)
{
    const ProxyHeader::Result header = ProxyHeader::Parse(link.Up);
    switch (header.Is) {
    case ProxyHeader::Kind::Incomplete:
        // Waits, within the time a request has.
        return true;
    case ProxyHeader::Kind::Invalid:
        return false;
    case ProxyHeader::Kind::Local:
        link.Address = link.Peer;
        break;
    case ProxyHeader::Kind::Proxied:
        link.Address = header.Address;
        break;
    }
    link.Up.erase(0, header.Length);
    link.AwaitingHeader = false;
    return Count(link);
}

bool ConnectionGate::FirstRequestHere(const Link& link) const
{
    if (plainHttp_)
        return link.Up.find("\r\n\r\n") != std::string::npos || link.Up.size() >= kBufferBytes;
    if (link.Up.size() < kTlsHeaderBytes)
        return false;
    const size_t record =
        kTlsHeaderBytes + ((static_cast<unsigned char>(link.Up[3]) << 8) | static_cast<unsigned char>(link.Up[4]));
    return link.Up.size() >= record;
}

bool ConnectionGate::Pump(Link& link, short clientEvents, short backendEvents)
{
    const Clock::time_point now = Clock::now();
    if (link.Arrived.exchange(false))
        link.PendingSince.reset();
    const size_t before = link.Up.size() + link.Down.size();
    const size_t upBefore = link.Up.size();

    if ((clientEvents & (POLLIN | POLLHUP | POLLERR)) && !link.ClientDone && !Fill(link.Client, link.Up))
        link.ClientDone = true;
    if (link.Up.size() > upBefore && !link.PendingSince)
        link.PendingSince = now;
    if (link.AwaitingHeader && !TakeProxyHeader(link))
        return false;
    // Only a trusted balancer names the client; from anyone else such a header is refused, not passed on.
    if (!link.AwaitingHeader && link.Backend < 0 && ProxyHeader::LooksLikeOne(link.Up) && !link.Up.empty())
        return false;
    // Nothing reaches the server before a whole first request (the TLS ClientHello, or a request's head) is here.
    if (!link.AwaitingHeader && link.Backend < 0 && FirstRequestHere(link))
        switch (ConnectBackend(link)) {
        case Connected::Yes:
            break;
        case Connected::Busy:
            backendBusy_ = true;
            break;
        case Connected::Failed:
            return false;
        }
    if (link.Backend >= 0) {
        if ((backendEvents & (POLLIN | POLLHUP | POLLERR)) && !link.BackendDone && !Fill(link.Backend, link.Down))
            link.BackendDone = true;
        if (!Drain(link.Backend, link.Up) || (backendEvents & POLLERR))
            return false;
        if (link.ClientDone && link.Up.empty())
            ::shutdown(link.Backend, SHUT_WR);
    }
    if (!Drain(link.Client, link.Down))
        return false;
    if (link.Up.size() + link.Down.size() != before || (clientEvents | backendEvents) & POLLIN)
        link.LastActivity = now;

    if (link.BackendDone && link.Down.empty())
        return false;
    if (link.ClientDone && link.Backend < 0)
        return false;
    if (link.PendingSince && now - *link.PendingSince >= std::chrono::seconds(kRequestSeconds))
        return false;
    return now - link.LastActivity < std::chrono::seconds(kIdleSeconds);
}

void ConnectionGate::Close(Link& link)
{
    {
        std::lock_guard lock(mutex_);
        if (!link.Relay.empty())
            byRelay_.erase(link.Relay);
    }
    for (int* fd : {&link.Client, &link.Backend})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!link.Counted)
        return;
    link.Counted = false;
    const auto it = perAddress_.find(link.Address);
    if (it != perAddress_.end() && --it->second <= 0)
        perAddress_.erase(it);
}

void ConnectionGate::Run()
{
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({wake_[0], POLLIN, 0});
        const bool accepting = static_cast<int>(links_.size()) < capacity_ && Clock::now() >= acceptPausedUntil_;
        fds.push_back({listener_, static_cast<short>(accepting ? POLLIN : 0), 0});
        for (const auto& link : links_) {
            short client = link->Up.size() < kBufferBytes && !link->ClientDone ? POLLIN : 0;
            if (!link->Down.empty())
                client |= POLLOUT;
            short backend = link->Down.size() < kBufferBytes && !link->BackendDone ? POLLIN : 0;
            if (!link->Up.empty())
                backend |= POLLOUT;
            fds.push_back({link->Client, client, 0});
            fds.push_back({link->Backend, backend, 0}); // a negative descriptor is skipped
        }
        // The deadlines are checked at least this often; a link the server had no room for is retried soon.
        ::poll(fds.data(), fds.size(), backendBusy_ ? 5 : 250);
        backendBusy_ = false;
        if (fds[0].revents & POLLIN)
            break;
        // Links accepted now are pumped from the next round on.
        const size_t count = links_.size();
        for (size_t i = 0, at = 2; i < count; ++i, at += 2) {
            Link& link = *links_[i];
            if (!Pump(link, fds[at].revents, fds[at + 1].revents))
                Close(link);
        }
        links_.erase(std::remove_if(links_.begin(), links_.end(), [](const auto& l) { return l->Client < 0; }),
                     links_.end());
        if (fds[1].revents & POLLIN)
            Accept();
    }
    // Ended here, the relayed connections end for the server's threads too, which would otherwise wait out
    // their keep-alive time before the server can stop.
    for (auto& link : links_)
        Close(*link);
    links_.clear();
}
