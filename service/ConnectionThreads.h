#pragma once

#include <httplib.h>

#include <openssl/ssl.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

// Runs each connection the server takes on its own thread, so that a slow
// client holds up nobody else. The gate in front bounds how many there are.
// Being one connection's thread, it also tells the handlers which connection
// they serve, which the server's request object cannot for a Unix socket.
class ConnectionThreads : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> fn) override;
    // Waits for every connection's thread to end.
    void shutdown() override;

    // Makes the TLS connections of context known to the threads that serve them.
    static void Track(SSL_CTX* context);
    // Names the plain socket the calling thread serves (a TLS connection's is known by Track).
    static void Serve(int socket);
    // The socket name of the far end of the calling thread's connection; empty outside one.
    static std::string PeerName();
    // Called before each answer: whether the connection must close after it, because the client sent more
    // requests before this one was answered (pipelined); ends the connection instead when an earlier answer
    // said it closes.
    static bool AnswerCloses();
    // Called before each request: ends the connection, and says so, when an earlier answer said it closes.
    static bool EndIfClosing();

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    int running_ = 0;
};
