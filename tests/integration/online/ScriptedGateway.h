#pragma once

#include "support/Certificates.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib
{
class SSLServer;
}

namespace TestPeers
{

struct Received {
    std::string Method;
    std::string Path;
    std::string Body;
    std::string UserAgent;
    std::string Accept;
    std::string ContentType;
    std::string Cookie;
};

struct Reply {
    int Status = 200;
    std::string Body;
    bool RedirectToSelf = false;
    std::string SetCookie;
    std::string RedirectTo; // an absolute address or a path
    int RedirectStatus = 307;
};

// An HTTPS gateway on 127.0.0.1 that records what it receives (POST and GET
// on any path under /api/gateway) and answers with a scripted reply.
class ScriptedGateway
{
public:
    ScriptedGateway(const Certificates& certificates);
    ~ScriptedGateway();

    int Port() const { return port_; }
    void SetReplies(std::function<Reply(const std::string& body)> replies);
    void ReplyAlways(const std::string& body);
    // A ping is answered "OK", every other request with body.
    void ReplyAfterPing(const std::string& body);
    std::vector<Received> Requests();
    void ClearRequests();

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Received> received_;
    std::function<Reply(const std::string&)> replies_;
    int port_ = 0;
};

} // namespace TestPeers
