#include "service/ServiceServer.h"

#include "common/Md5Hex.h"
#include "service/AccountRules.h"
#include "service/ServicePages.h"

#include <httplib.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>

namespace
{
void SendPage(httplib::Response& res, const std::string& html, int status = 200)
{
    res.status = status;
    res.set_content(html, "text/html; charset=utf-8");
}
} // namespace

ServiceServer::ServiceServer(const ServiceOptions& options)
    : options_(options), database_(options.Database), gateway_(database_, options.Token, options.Version)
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
    // Address reuse after a restart, but never port sharing: a second service on the same port must fail.
    server_->set_socket_options([](int sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_->set_payload_max_length(MaxBodyBytes);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    Routes();
    port_ = options_.Port == 0 ? server_->bind_to_any_port(options_.Listen)
                               : (server_->bind_to_port(options_.Listen, options_.Port) ? options_.Port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + options_.Listen + ":" + std::to_string(options_.Port);
        return false;
    }
    return true;
}

void ServiceServer::Run()
{
    server_->listen_after_bind();
}

void ServiceServer::Stop()
{
    if (server_)
        server_->stop();
}

void ServiceServer::Routes()
{
    server_->Post("/api/gateway", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(gateway_.Handle(req.params, req.get_header_value("User-Agent"), req.remote_addr),
                        "text/plain; charset=utf-8");
    });

    server_->Get(R"(/api/gateway/results/([0-9A-Za-z]{1,64})/([0-9a-f]{32}))", [this](const httplib::Request& req,
                                                                                      httplib::Response& res) {
        const std::string user = req.matches[1];
        const std::string check = req.matches[2];
        const std::string expected = Md5Hex(QString::fromStdString(user + options_.Salt)).toStdString();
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
            const std::string value =
                Md5Hex(QString::fromUtf8(password.c_str()) + QString::fromStdString(options_.Salt)).toStdString();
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
