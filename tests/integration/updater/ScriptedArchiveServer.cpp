/*
 * Runs an httplib HTTPS server on a loopback port chosen at bind time, on a thread of its own. It
 * has a fixed ping answer and an archive route whose misbehaviour follows the Fault passed in. The
 * constructor registers both handlers, binds, and only starts the listening thread when binding
 * gave a port. The destructor raises stopping_, stops the server and joins the thread, in that
 * order.
 */
#include "ScriptedArchiveServer.h"

#include <httplib.h>

#include <chrono>

ScriptedArchiveServer::ScriptedArchiveServer(const TestPeers::Certificates& certificates, Fault fault,
                                             QByteArray archive)
    : server_(std::make_unique<httplib::SSLServer>(certificates.CertFile().toLocal8Bit().constData(),
                                                   certificates.KeyFile().toLocal8Bit().constData()))
{
    // The ping always succeeds with "OK".
    server_->Post("/api/gateway", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("OK", "text/plain; charset=utf-8");
    });
    server_->Get("/program/kestrova.7z", [this, fault, archive](const httplib::Request&, httplib::Response& res) {
        // Gone gives 410 and ServerError gives 500, both without a body.
        if (fault == Fault::Gone || fault == Fault::ServerError) {
            res.status = fault == Fault::Gone ? 410 : 500;
            return;
        }
        // The shared buffer keeps the bytes alive for the providers, which run after the handler
        // has returned.
        const auto bytes = std::make_shared<QByteArray>(archive);
        if (fault == Fault::Trickle) {
            // The full length is announced, but each call sends one byte after 250 ms; 100000
            // bytes would take about 25000 s, so only the client's time limit ends it.
            res.set_content_provider(static_cast<size_t>(bytes->size()), "application/x-7z-compressed",
                                     [this, bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(250));
                                         // Checking stopping_ lets the destructor end an endless
                                         // trickle; returning false drops the connection.
                                         return !stopping_ && sink.write(bytes->constData() + offset, 1);
                                     });
            return;
        }
        if (fault == Fault::NoLength) {
            // Chunked: the whole archive arrives, but its length is never announced.
            res.set_chunked_content_provider(
                "application/x-7z-compressed", [bytes](size_t offset, httplib::DataSink& sink) {
                    // The first call writes everything from offset; the next, with offset equal to
                    // the size, calls done.
                    if (offset < static_cast<size_t>(bytes->size()))
                        sink.write(bytes->constData() + offset, static_cast<size_t>(bytes->size()) - offset);
                    else
                        sink.done();
                    return true;
                });
            return;
        }
        // The full length announced, half of it sent, then the connection drops.
        res.set_content_provider(static_cast<size_t>(bytes->size()), "application/x-7z-compressed",
                                 [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                     // For 1000 bytes, half is 500: the first call writes 500
                                     // bytes, and the call at offset 500 returns false, so 500 of
                                     // the 1000 announced bytes arrive.
                                     const size_t half = static_cast<size_t>(bytes->size()) / 2;
                                     if (offset >= half)
                                         return false;
                                     return sink.write(bytes->constData() + offset, half - offset);
                                 });
    });
    // Port stays 0 when the certificate or key failed to load or binding failed; no thread is
    // started then.
    port_ = server_->is_valid() ? server_->bind_to_any_port("127.0.0.1") : 0;
    if (port_ > 0)
        thread_ = std::thread([this] { server_->listen_after_bind(); });
}

ScriptedArchiveServer::~ScriptedArchiveServer()
{
    // stopping_ is set first so a trickle ends, and stop unblocks the listener before the join; a
    // thread left joinable at destruction would terminate the program.
    stopping_ = true;
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}
