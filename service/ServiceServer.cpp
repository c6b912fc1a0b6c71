#include "service/ServiceServer.h"

#include "common/GatewayDigest.h"
#include "service/AccountRules.h"
#include "service/ConnectionThreads.h"
#include "service/ServicePages.h"

#include <httplib.h>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>
#include <thread>

namespace
{
void SendPage(httplib::Response& res, const std::string& html, int status = 200)
{
    res.status = status;
    res.set_content(html, "text/html; charset=utf-8");
}
} // namespace

ServiceServer::ServiceServer(const ServiceOptions& options)
    : options_(options), database_(options.Database), gateway_(database_, options.Token, options.Version),
      gate_(options.MaxPerAddress)
{
}

ServiceServer::~ServiceServer() = default;

bool ServiceServer::Bind(std::string& error)
{
    if (!database_.IsOpen()) {
        error = "cannot open the database " + options_.Database;
        return false;
    }
    // Served with its size as Content-Length: a folder or a device would announce a length it never sends.
    struct stat archive {
    };
    if (!options_.Archive.empty() && (::stat(options_.Archive.c_str(), &archive) != 0 || !S_ISREG(archive.st_mode))) {
        error = "the archive " + options_.Archive + " is not a regular file";
        return false;
    }
    server_ = std::make_unique<httplib::SSLServer>(options_.Certificate.c_str(), options_.Key.c_str());
    if (!server_->is_valid()) {
        error = "cannot load the certificate or key";
        return false;
    }
    server_->new_task_queue = [] { return new ConnectionThreads; };
    server_->set_payload_max_length(MaxBodyBytes);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    Routes();
    // The server itself listens privately; the gate owns the public port.
    backendPort_ = server_->bind_to_any_port("127.0.0.1");
    if (backendPort_ <= 0) {
        error = "cannot listen on 127.0.0.1";
        return false;
    }
    port_ = gate_.Listen(options_.Listen, options_.Port, error);
    return port_ > 0;
}

void ServiceServer::Run()
{
    std::thread https([this] { server_->listen_after_bind(); });
    gate_.Run(backendPort_);
    server_->stop();
    https.join();
}

void ServiceServer::Stop()
{
    gate_.Stop();
}

void ServiceServer::Routes()
{
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Whatever did not come through the gate skipped its limits.
        if (gate_.SourceOf(req.remote_port).empty()) {
            res.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        }
        gate_.RequestArrived(req.remote_port);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server_->Post("/api/gateway", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(
            gateway_.Handle(req.params, req.get_header_value("User-Agent"), gate_.SourceOf(req.remote_port)),
            "text/plain; charset=utf-8");
    });

    server_->Get(R"(/api/gateway/results/([0-9A-Za-z]{1,64})/([0-9a-f]{32}))", [this](const httplib::Request& req,
                                                                                      httplib::Response& res) {
        const std::string user = req.matches[1];
        const std::string check = req.matches[2];
        const std::string expected = GatewayDigest::ResultsCheck(user, options_.Salt);
        const std::optional<long long> id = check == expected ? database_.FindUser(user) : std::optional<long long>();
        if (!id) {
            SendPage(res, ServicePages::NotFoundPage(), 404);
            return;
        }
        // Newest runs first, a page at a time: an account may hold thousands.
        const long long pages = std::max(1LL, (database_.RunCount(*id) + ResultsPerPage - 1) / ResultsPerPage);
        long long page = 1;
        const std::string asked = req.get_param_value("strona");
        const auto [end, ec] = std::from_chars(asked.data(), asked.data() + asked.size(), page);
        if (ec != std::errc() || end != asked.data() + asked.size() || page < 1)
            page = 1;
        page = std::min(page, pages);
        SendPage(res, ServicePages::ResultsPage(database_.Runs(*id, (page - 1) * ResultsPerPage, ResultsPerPage), page,
                                                pages));
    });

    server_->Get("/",
                 [](const httplib::Request&, httplib::Response& res) { SendPage(res, ServicePages::FrontPage({})); });

    server_->Post("/rejestracja", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string email = req.get_param_value("email");
        const std::string password = req.get_param_value("password");
        std::string message;
        if (!AccountRules::AcceptableRegistration(email, password)) {
            message = "Podaj adres e-mail (do 66 znaków) i hasło (do 32 znaków).";
        } else {
            const std::string value = GatewayDigest::Password(password, options_.Salt);
            switch (database_.AddUser(email, value)) {
            case ServiceDatabase::AddResult::Added:
                message = "Konto zostało utworzone. Możesz zalogować się w programie.";
                break;
            case ServiceDatabase::AddResult::Exists:
                message = "Konto z tym adresem już istnieje.";
                break;
            case ServiceDatabase::AddResult::Error:
                message = "Wystąpił błąd.";
                break;
            }
        }
        SendPage(res, ServicePages::FrontPage(message));
    });

    server_->Get("/pobierz", [this](const httplib::Request&, httplib::Response& res) {
        const bool hasArchive = !options_.Archive.empty() && std::ifstream(options_.Archive).good();
        SendPage(res, ServicePages::DownloadPage(options_.Version, hasArchive));
    });

    server_->Get("/program/kestrova.7z", [this](const httplib::Request&, httplib::Response& res) {
        auto file = std::make_shared<std::ifstream>(options_.Archive, std::ios::binary | std::ios::ate);
        if (options_.Archive.empty() || !file->good()) {
            SendPage(res, ServicePages::NotFoundPage(), 404);
            return;
        }
        const auto size = static_cast<size_t>(file->tellg());
        file->seekg(0);
        res.set_content_provider(size, "application/x-7z-compressed",
                                 [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char buffer[64 * 1024];
                                     file->seekg(static_cast<std::streamoff>(offset));
                                     const size_t want = std::min(length, sizeof buffer);
                                     file->read(buffer, static_cast<std::streamsize>(want));
                                     const std::streamsize got = file->gcount();
                                     if (got <= 0)
                                         return false;
                                     return sink.write(buffer, static_cast<size_t>(got));
                                 });
    });

    server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 404)
            SendPage(res, ServicePages::NotFoundPage(), 404);
    });
}
