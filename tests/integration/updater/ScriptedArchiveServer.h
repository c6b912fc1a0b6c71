#pragma once

#include "support/Certificates.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <thread>

namespace httplib
{
class SSLServer;
}

// An HTTPS service on 127.0.0.1 that answers the ping "OK" and serves the
// update archive badly: without a Content-Length, cut short, or a byte at a
// time with pauses short enough never to look stalled; or answers for it
// with 410 (taken down) or 500 (an error of its own).
class ScriptedArchiveServer
{
public:
    enum class Fault { NoLength, CutShort, Trickle, Gone, ServerError };

    ScriptedArchiveServer(const TestPeers::Certificates& certificates, Fault fault, QByteArray archive);
    ~ScriptedArchiveServer();

    int Port() const { return port_; }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    std::atomic<bool> stopping_ = false;
    int port_ = 0;
};
