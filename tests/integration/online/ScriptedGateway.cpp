#include "ScriptedGateway.h"

#include <httplib.h>

namespace TestPeers
{

ScriptedGateway::ScriptedGateway(const Certificates& certificates)
    : server_(std::make_unique<httplib::SSLServer>(certificates.CertFile().toLocal8Bit().constData(),
                                                   certificates.KeyFile().toLocal8Bit().constData()))
{
    // The default reply is "OK", so a ping passes without any setup.
    ReplyAlways("OK");
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        std::function<Reply(const std::string&)> replies;
        {
            std::lock_guard lock(mutex_);
            received_.push_back({req.method, req.path, req.body, req.get_header_value("User-Agent"),
                                 req.get_header_value("Accept"), req.get_header_value("Content-Type"),
                                 req.get_header_value("Cookie")});
            // The reply function is copied under the lock and called outside it. A slow reply,
            // such as one that sleeps, therefore never blocks SetReplies or Requests on the test
            // thread.
            replies = replies_;
        }
        const Reply reply = replies(req.body);
        if (!reply.SetCookie.empty())
            res.set_header("Set-Cookie", reply.SetCookie);
        // RedirectToSelf takes precedence over RedirectTo. It always sends a 307 to /api/gateway,
        // so a peer set this way redirects forever.
        if (reply.RedirectToSelf) {
            res.set_redirect("/api/gateway", 307);
            return;
        }
        if (!reply.RedirectTo.empty()) {
            res.set_redirect(reply.RedirectTo, reply.RedirectStatus);
            return;
        }
        res.status = reply.Status;
        res.set_content(reply.Body, "text/plain; charset=utf-8");
    };
    // The patterns are regular expressions, so ".*" also matches /api/gateway/next.
    server_->Post("/api/gateway.*", handler);
    server_->Get("/api/gateway.*", handler);
    // An invalid server, for example from unreadable certificate files, or a failed bind leaves
    // port 0 and starts no thread.
    port_ = server_->is_valid() ? server_->bind_to_any_port("127.0.0.1") : 0;
    if (port_ > 0)
        thread_ = std::thread([this] { server_->listen_after_bind(); });
}

ScriptedGateway::~ScriptedGateway()
{
    // stop makes listen_after_bind return, so the join below can finish.
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

void ScriptedGateway::SetReplies(std::function<Reply(const std::string& body)> replies)
{
    std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
}

void ScriptedGateway::ReplyAlways(const std::string& body)
{
    SetReplies([body](const std::string&) { return Reply{200, body, false, {}, {}}; });
}

void ScriptedGateway::ReplyAfterPing(const std::string& body)
{
    SetReplies([body](const std::string& request) {
        return Reply{200, request == "action=ping" ? "OK" : body, false, {}, {}};
    });
}

// Returns a copy, so the caller can read it while the server thread keeps appending.
std::vector<Received> ScriptedGateway::Requests()
{
    std::lock_guard lock(mutex_);
    return received_;
}

void ScriptedGateway::ClearRequests()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

} // namespace TestPeers
