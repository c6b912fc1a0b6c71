#include "service/ConnectionThreads.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <thread>

namespace
{
thread_local const SSL* current = nullptr;
thread_local int plain = -1;
thread_local bool closing = false;

void Remember(const SSL* ssl, int, int)
{
    current = ssl;
}
} // namespace

void ConnectionThreads::enqueue(std::function<void()> fn)
{
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    std::thread([this, fn = std::move(fn)] {
        fn();
        current = nullptr;
        plain = -1;
        closing = false;
        std::lock_guard lock(mutex_);
        --running_;
        ended_.notify_all();
    }).detach();
}

void ConnectionThreads::shutdown()
{
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
}

void ConnectionThreads::Track(SSL_CTX* context)
{
    // Called on the thread doing the handshake, which then serves the connection's requests.
    SSL_CTX_set_info_callback(context, Remember);
}

void ConnectionThreads::Serve(int socket)
{
    plain = socket;
}

std::string ConnectionThreads::PeerName()
{
    const int fd = current ? SSL_get_fd(current) : plain;
    sockaddr_un peer{};
    socklen_t size = sizeof peer;
    if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX ||
        size <= offsetof(sockaddr_un, sun_path))
        return {};
    return std::string(peer.sun_path, size - offsetof(sockaddr_un, sun_path));
}

bool ConnectionThreads::AnswerCloses()
{
    // The server reads a request exactly to its end and then waits for the socket to become readable. Requests
    // that came in the same TLS record sit decrypted in the TLS buffer meanwhile and would not be read until the
    // client sent more: the answer says the connection closes, so the client sends them again on a new one.
    // After an answer that said so, no other leaves: also none the server gives before routing (to a malformed
    // request, say).
    if (EndIfClosing())
        return true;
    if (current && SSL_pending(current) > 0)
        closing = true;
    return closing;
}

bool ConnectionThreads::EndIfClosing()
{
    if (!closing)
        return false;
    // Nothing is answered after an answer that said the connection closes.
    if (current)
        ::shutdown(SSL_get_fd(current), SHUT_RDWR);
    return true;
}
