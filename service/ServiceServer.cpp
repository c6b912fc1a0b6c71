/*
 * Runs the service's web front. The constructor opens the store and builds the gateway, the
 * registration and the gate on it. Bind checks the database and the archive, creates a TLS or
 * plain server, installs the routes, binds that server to a private Unix socket and has the gate
 * open the public port. Run then serves until Stop ends the gate. Every request passes Admit
 * first, which turns away connections the gate has no source for; the handlers then answer from
 * the store, using the client address the gate recorded.
 */
#include "service/ServiceServer.h"

#include "common/GatewayDigest.h"
#include "service/AccountRules.h"
#include "service/ConnectionThreads.h"
#include "service/PlainHttpServer.h"
#include "service/ResultsPaging.h"
#include "service/ServicePages.h"
#include "service/StorageFactory.h"

#include <httplib.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace
{
// Sets the status and an HTML body in one call, so each page handler answers with a single line;
// the status defaults to 200.
void SendPage(httplib::Response& res, const std::string& html, int status = 200)
{
    res.status = status;
    res.set_content(html, "text/html; charset=utf-8");
}
} // namespace

// Member order matters: database_ is declared before gateway_ and registration_, which take a
// reference to it. gateway_ comes before registration_, which is handed its limits.
ServiceServer::ServiceServer(const ServiceOptions& options)
    : options_(options), database_(StorageFactory::Open(options.Database, options.DatabaseConnections)),
      gateway_(*database_, options.Token, options.Version, std::chrono::steady_clock::now, Gateway::DefaultSleeper,
               options.SavesPerHour),
      registration_(*database_, gateway_.Limits(), options.Salt),
      gate_(options.MaxPerAddress, options.TrustedProxies, options.PlainHttp)
{
}

ServiceServer::~ServiceServer() = default;

bool ServiceServer::Bind(std::string& error)
{
    // The store was built in the constructor, which cannot report failure, so Bind is the first
    // place an unopened one is refused.
    if (!database_->IsOpen()) {
        // A URI may carry a password: named only when it is a file.
        error = StorageFactory::IsPostgres(options_.Database) ? std::string("cannot open the PostgreSQL database")
                                                              : "cannot open the database " + options_.Database;
        return false;
    }
    // Served with its size as Content-Length: a folder or a device would announce a length it never sends.
    struct stat archive {
    };
    // An empty Archive needs no check. Otherwise a failing stat and a path that is not a regular
    // file both refuse to start.
    if (!options_.Archive.empty() && (::stat(options_.Archive.c_str(), &archive) != 0 || !S_ISREG(archive.st_mode))) {
        error = "the archive " + options_.Archive + " is not a regular file";
        return false;
    }
    if (options_.PlainHttp) {
        server_ = std::make_unique<PlainHttpServer>();
    } else {
        auto tls = std::make_unique<httplib::SSLServer>(options_.Certificate.c_str(), options_.Key.c_str());
        if (!tls->is_valid()) {
            error = "cannot load the certificate or key";
            return false;
        }
        ConnectionThreads::Track(tls->ssl_context());
        server_ = std::move(tls);
    }
    // httplib builds its task queue through this factory, so ConnectionThreads serves every
    // connection. PeerName, AnswerCloses and EndIfClosing read its state below.
    server_->new_task_queue = [] { return new ConnectionThreads; };
    // Bodies over kMaxBodyBytes (16 KiB) are refused by httplib before any handler sees them.
    server_->set_payload_max_length(kMaxBodyBytes);
    // The arguments are seconds and microseconds: 10 s for each read and each write.
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    // The program keeps its connection for a whole session of requests.
    server_->set_keep_alive_max_count(kKeepAliveRequests);
    // Routes installs handlers on server_, so it can only run after the server exists.
    Routes();
    // The server itself listens privately; the gate owns the public port.
    const std::string backend = gate_.PrivateSocket(error);
    // An empty path means PrivateSocket failed; its reason is already in error.
    if (backend.empty())
        return false;
    // With AF_UNIX, bind_to_port takes the socket's path where a host name would go.
    server_->set_address_family(AF_UNIX);
    // A Unix socket has no port; any but 0, which would ask for one to be picked.
    if (!server_->bind_to_port(backend.c_str(), 1)) {
        error = "cannot listen on " + backend;
        return false;
    }
    // The public port opens only after the backend is bound. Success is judged by a positive port
    // alone, and Port reports this value.
    port_ = gate_.Listen(options_.Listen, options_.Port, error);
    return port_ > 0;
}

// The HTTP server runs on a second thread while the gate runs on this one. Once gate_.Run returns
// after Stop, the server is stopped and the thread joined.
void ServiceServer::Run()
{
    // Lets the wait below end if listen_after_bind returns without ever running, which would
    // otherwise spin forever.
    std::atomic<bool> ended = false;
    std::thread https([this, &ended] {
        server_->listen_after_bind();
        ended = true;
    });
    gate_.Run();
    // A stop before the server has begun to run is lost: stopped right after the start, it would run on.
    while (!server_->is_running() && !ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    https.join();
}

// Only the gate is stopped; Run sees it return and stops the server itself. main's signal handler
// calls this.
void ServiceServer::Stop()
{
    gate_.Stop();
}

// route wraps a member-function pointer into an httplib handler bound to this.
void ServiceServer::Routes()
{
    using Handler = void (ServiceServer::*)(const Request&, Response&);
    const auto route = [this](Handler handler) {
        return [this, handler](const Request& req, Response& res) { (this->*handler)(req, res); };
    };
    // Handled ends routing with whatever Admit set (a 403, or nothing for a closing connection);
    // Unhandled lets the routes below run.
    server_->set_pre_routing_handler([this](const Request& req, Response& res) {
        return Admit(req, res) ? httplib::Server::HandlerResponse::Unhandled
                               : httplib::Server::HandlerResponse::Handled;
    });
    // A connection that ConnectionThreads marks for closing tells the client so, and the client
    // stops sending on it.
    server_->set_post_routing_handler([](const Request&, Response& res) {
        if (ConnectionThreads::AnswerCloses())
            res.set_header("Connection", "close");
    });
    server_->Post("/api/gateway", route(&ServiceServer::PostGateway));
    // Two captures: a public id of 1 to 64 letters and digits, and a 32-hex-digit check, read as
    // matches[1] and matches[2].
    server_->Get(R"(/api/gateway/results/([0-9A-Za-z]{1,64})/([0-9a-f]{32}))", route(&ServiceServer::GetResults));
    server_->Get("/", route(&ServiceServer::GetFrontPage));
    server_->Post("/rejestracja", route(&ServiceServer::PostRegistration));
    server_->Get("/pobierz", route(&ServiceServer::GetDownloadPage));
    server_->Get("/program/kestrova.7z", route(&ServiceServer::GetArchive));
    server_->Get("/healthz", route(&ServiceServer::GetHealth));
    // Only a 404 gets the HTML page; other error statuses pass through as they are.
    server_->set_error_handler([](const Request&, Response& res) {
        if (res.status == 404)
            SendPage(res, ServicePages::NotFoundPage(), 404);
    });
}

// EndIfClosing is asked first, so a connection that is closing gets no further answer. Only after
// the source is known does the gate hear of the request.
bool ServiceServer::Admit(const Request&, Response& res)
{
    if (ConnectionThreads::EndIfClosing())
        return false;
    // Whatever did not come through the gate skipped its limits.
    if (Source().empty()) {
        res.status = 403;
        return false;
    }
    gate_.RequestArrived(ConnectionThreads::PeerName());
    return true;
}

std::string ServiceServer::Source()
{
    return gate_.SourceOf(ConnectionThreads::PeerName());
}

void ServiceServer::PostGateway(const Request& req, Response& res)
{
    res.set_content(gateway_.Handle(req.params, req.get_header_value("User-Agent"), Source()),
                    "text/plain; charset=utf-8");
}

// The check ties the URL to the salt. A wrong check gets the same 404 as an unknown user, and the
// store is not queried for it.
void ServiceServer::GetResults(const Request& req, Response& res)
{
    const std::string user = req.matches[1];
    const std::string check = req.matches[2];
    const std::optional<long long> id =
        check == GatewayDigest::ResultsCheck(user, options_.Salt) ? database_->FindUser(user) : std::nullopt;
    if (!id) {
        SendPage(res, ServicePages::NotFoundPage(), 404);
        return;
    }
    // ResultsPaging turns the run count and the strona parameter into the page, its skip and the
    // page count. At most kPerPage runs are then fetched from that skip.
    const ResultsPaging paging(database_->RunCount(*id), req.get_param_value("strona"));
    SendPage(res, ServicePages::ResultsPage(database_->Runs(*id, paging.Skip(), ResultsPaging::kPerPage), paging.Page(),
                                            paging.Pages()));
}

void ServiceServer::GetFrontPage(const Request&, Response& res)
{
    SendPage(res, ServicePages::FrontPage({}));
}

// Whatever Register returns becomes the note above the form, so success and failure both land on
// the front page.
void ServiceServer::PostRegistration(const Request& req, Response& res)
{
    SendPage(res, ServicePages::FrontPage(
                      registration_.Register(req.get_param_value("email"), req.get_param_value("password"), Source())));
}

void ServiceServer::GetDownloadPage(const Request&, Response& res)
{
    // Checked on every request, so an archive removed after start stops being offered.
    const bool hasArchive = !options_.Archive.empty() && std::ifstream(options_.Archive).good();
    SendPage(res, ServicePages::DownloadPage(options_.Version, hasArchive));
}

void ServiceServer::GetArchive(const Request&, Response& res)
{
    // Opened at the end (ate) so that tellg gives the size. The shared_ptr keeps the stream alive
    // for the provider, which httplib calls after this handler returns.
    auto file = std::make_shared<std::ifstream>(options_.Archive, std::ios::binary | std::ios::ate);
    if (options_.Archive.empty() || !file->good()) {
        SendPage(res, ServicePages::NotFoundPage(), 404);
        return;
    }
    const auto size = static_cast<size_t>(file->tellg());
    file->seekg(0);
    res.set_content_provider(size, "application/x-7z-compressed",
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // httplib asks for the bytes from offset on, and each call sends
                                 // at most 64 KiB; httplib calls again until size bytes are sent.
                                 // Example: 150,000 bytes go as 65,536, 65,536 and 18,928.
                                 char buffer[64 * 1024];
                                 file->seekg(static_cast<std::streamoff>(offset));
                                 const size_t want = std::min(length, sizeof buffer);
                                 file->read(buffer, static_cast<std::streamsize>(want));
                                 const std::streamsize got = file->gcount();
                                 // Reading nothing, for example from a file that shrank after its
                                 // size was taken, returns false, and httplib abandons the
                                 // transfer.
                                 if (got <= 0)
                                     return false;
                                 return sink.write(buffer, static_cast<size_t>(got));
                             });
}

void ServiceServer::GetHealth(const Request&, Response& res)
{
    // For the balancer: whether this instance can serve, which it cannot without its database.
    const bool healthy = database_->Healthy();
    res.status = healthy ? 200 : 503;
    // Keeps caches from answering a later check with an old result.
    res.set_header("Cache-Control", "no-store");
    res.set_content(healthy ? "OK" : "Baza danych jest niedostępna.", "text/plain; charset=utf-8");
}
