#include "service/PlainHttpServer.h"

#include "service/ConnectionThreads.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace
{
// Waits for the socket to be ready for events within the time given; false when it was not.
bool Ready(int fd, short events, time_t seconds, time_t microseconds)
{
    pollfd p{fd, events, 0};
    const int ms = static_cast<int>(seconds * 1000 + microseconds / 1000);
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && !(p.revents & POLLNVAL);
    }
}

// A socket read through a buffer: the library reads a request's head a byte at a time.
class BufferedStream : public httplib::Stream
{
public:
    BufferedStream(int fd, time_t readSeconds, time_t readMicroseconds, time_t writeSeconds, time_t writeMicroseconds)
        : fd_(fd), readSeconds_(readSeconds), readMicroseconds_(readMicroseconds), writeSeconds_(writeSeconds),
          writeMicroseconds_(writeMicroseconds)
    {
    }

    bool Buffered() const { return position_ < size_; }

    bool is_readable() const override { return Buffered() || Ready(fd_, POLLIN, readSeconds_, readMicroseconds_); }
    bool is_writable() const override { return Ready(fd_, POLLOUT, writeSeconds_, writeMicroseconds_); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (!Buffered()) {
            if (!is_readable())
                return -1;
            ssize_t n;
            do
                n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            position_ = 0;
            size_ = static_cast<size_t>(n);
        }
        const size_t count = std::min(size, size_ - position_);
        std::memcpy(ptr, buffer_ + position_, count);
        position_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do
            n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    // The server's end of a Unix socket has no address; ConnectionThreads names the connection instead.
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip.clear();
        port = -1;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip.clear();
        port = -1;
    }
    socket_t socket() const override { return fd_; }

private:
    int fd_;
    time_t readSeconds_, readMicroseconds_, writeSeconds_, writeMicroseconds_;
    char buffer_[4096];
    size_t position_ = 0;
    size_t size_ = 0;
};
} // namespace

bool PlainHttpServer::process_and_close_socket(socket_t sock)
{
    ConnectionThreads::Serve(sock);
    BufferedStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
    bool served = false;
    // As the library does: up to the keep-alive count of requests, each within the keep-alive wait of the one
    // before; requests sent ahead wait in the buffer and are answered in order.
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!stream.Buffered() && !Ready(sock, POLLIN, keep_alive_timeout_sec_, 0))
            break;
        bool closed = false;
        served = process_request(stream, left == 1, closed, nullptr);
        if (!served || closed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}
