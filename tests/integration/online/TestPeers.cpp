#include "TestPeers.h"

#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTimer>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestPeers
{

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "online_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

std::unique_ptr<Certificates> MakeCertificates()
{
    auto certs = std::make_unique<Certificates>();
    if (!certs->Folder.isValid())
        return certs;
    const int rc =
        QProcess::execute(QStringLiteral(KESTROVA_SOURCE_DIR "/scripts/make-test-certs"), {certs->Folder.path()});
    certs->Made = rc == 0;
    return certs;
}

ServiceSettings SettingsFor(int port, const QString& caFile)
{
    ServiceSettings s = ServiceSettings::Defaults();
    s.BaseAddress = QStringLiteral("https://127.0.0.1:%1").arg(port);
    s.ClientToken = QStringLiteral("TestToken0123456789abcdefABCDEF01");
    s.ServiceSalt = QStringLiteral("s4LtTest");
    s.StoreKey = QStringLiteral("K3y!of#twenty$chars.");
    s.SiblingAddress = QStringLiteral("https://sibling.example");
    s.CaFile = caFile;
    return s;
}

ScriptedGateway::ScriptedGateway(const Certificates& certificates)
    : server_(std::make_unique<httplib::SSLServer>(certificates.CertFile().toLocal8Bit().constData(),
                                                   certificates.KeyFile().toLocal8Bit().constData()))
{
    ReplyAlways("OK");
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        std::function<Reply(const std::string&)> replies;
        {
            std::lock_guard lock(mutex_);
            received_.push_back({req.body, req.get_header_value("User-Agent"), req.get_header_value("Accept"),
                                 req.get_header_value("Content-Type"), req.get_header_value("Cookie")});
            replies = replies_;
        }
        const Reply reply = replies(req.body);
        if (reply.RedirectToSelf) {
            res.set_redirect("/api/gateway", 307);
            return;
        }
        if (!reply.SetCookie.empty())
            res.set_header("Set-Cookie", reply.SetCookie);
        res.status = reply.Status;
        res.set_content(reply.Body, "text/plain; charset=utf-8");
    };
    server_->Post("/api/gateway", handler);
    port_ = server_->is_valid() ? server_->bind_to_any_port("127.0.0.1") : 0;
    if (port_ > 0)
        thread_ = std::thread([this] { server_->listen_after_bind(); });
}

ScriptedGateway::~ScriptedGateway()
{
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
    SetReplies([body](const std::string&) { return Reply{200, body, false, {}}; });
}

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

ServiceProcess::ServiceProcess(const Certificates& certificates, const QString& salt, const QString& token,
                               const QString& version, const QStringList& extraArguments)
    : salt_(salt), token_(token), version_(version), process_(std::make_unique<QProcess>())
{
    QStringList args = CommonArguments();
    args << QStringLiteral("--port") << QStringLiteral("0") << QStringLiteral("--cert") << certificates.CertFile()
         << QStringLiteral("--key") << certificates.KeyFile() << QStringLiteral("--version") << version_
         << extraArguments;
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(ProgramFolder() + QStringLiteral("kestrova-service"), args);
    if (!process_->waitForStarted(5000))
        return;
    QByteArray output;
    while (!output.contains('\n') && process_->waitForReadyRead(10000))
        output += process_->readAllStandardOutput();
    if (output.startsWith("listening on "))
        port_ = output.mid(13).trimmed().toInt();
}

ServiceProcess::~ServiceProcess()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
}

QStringList ServiceProcess::CommonArguments() const
{
    return {QStringLiteral("--database"), DatabasePath(), QStringLiteral("--salt"), salt_,
            QStringLiteral("--token"),    token_};
}

QString ServiceProcess::DatabasePath() const
{
    return folder_.filePath(QStringLiteral("service.sqlite3"));
}

bool ServiceProcess::AddUser(const QString& email, const QString& password)
{
    // The password goes through standard input, as a careful user would give it.
    QProcess add;
    add.start(ProgramFolder() + QStringLiteral("kestrova-service"),
              CommonArguments() << QStringLiteral("--add-user") << email << QStringLiteral("-"));
    add.write(password.toUtf8() + '\n');
    add.closeWriteChannel();
    return add.waitForFinished(20000) && add.exitStatus() == QProcess::NormalExit && add.exitCode() == 0;
}

SilentPort::SilentPort()
{
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(socket_, 4) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    port_ = ntohs(addr.sin_port);
}

SilentPort::~SilentPort()
{
    if (socket_ >= 0)
        ::close(socket_);
}

int RefusedPort()
{
    SilentPort closed;
    return closed.Port(); // closed again when it goes out of scope
}

std::pair<int, QString> Get(const QString& address, const QString& caFile)
{
    const auto [status, body, length] = GetBytes(address, caFile);
    return {status, QString::fromUtf8(body)};
}

std::tuple<int, QByteArray, qint64> GetBytes(const QString& address, const QString& caFile)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(caFile));
    request.setSslConfiguration(ssl);
    request.setTransferTimeout(10000);
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    delete reply;
    return {status, body, length.isValid() ? length.toLongLong() : -1};
}

} // namespace TestPeers
