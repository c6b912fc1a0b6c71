#pragma once

#include "online/ServiceSettings.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

class QProcess;
namespace httplib
{
class SSLServer;
}

// Peers for the online tests: test certificates, an in-process HTTPS gateway
// with scripted replies, the real kestrova-service, and ports nobody serves.
namespace TestPeers
{

// The Qt application object for tests that have none yet.
void EnsureApplication();

// A certificate authority and a server certificate for 127.0.0.1, made with
// the openssl tool by scripts/make-test-certs.
struct Certificates {
    QTemporaryDir Folder;
    QString CaFile() const { return Folder.filePath(QStringLiteral("ca.pem")); }
    QString CertFile() const { return Folder.filePath(QStringLiteral("server.pem")); }
    QString KeyFile() const { return Folder.filePath(QStringLiteral("server.key")); }
    bool Made = false;
};
std::unique_ptr<Certificates> MakeCertificates();

// Settings pointing at https://127.0.0.1:port and trusting the test CA.
ServiceSettings SettingsFor(int port, const QString& caFile);

struct Received {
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
};

// An HTTPS gateway on 127.0.0.1 that records what it receives and answers
// with a scripted reply.
class ScriptedGateway
{
public:
    ScriptedGateway(const Certificates& certificates);
    ~ScriptedGateway();

    int Port() const { return port_; }
    void SetReplies(std::function<Reply(const std::string& body)> replies);
    void ReplyAlways(const std::string& body);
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

// The real kestrova-service, started with the test certificates and a fresh
// database in a scratch folder.
class ServiceProcess
{
public:
    ServiceProcess(const Certificates& certificates, const QString& salt, const QString& token, const QString& version,
                   const QStringList& extraArguments = {});
    ~ServiceProcess();

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    // Runs kestrova-service --add-user against the same database.
    bool AddUser(const QString& email, const QString& password);
    QString DatabasePath() const;

private:
    QStringList CommonArguments() const;

    QTemporaryDir folder_;
    QString salt_;
    QString token_;
    QString version_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// A port where something listens but never answers, and one that refuses.
class SilentPort
{
public:
    SilentPort();
    ~SilentPort();
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};
int RefusedPort();

// HTTPS GET through Qt with the test CA; the status and body.
std::pair<int, QString> Get(const QString& address, const QString& caFile);
// The same with the raw body and the Content-Length header (-1 without one).
std::tuple<int, QByteArray, qint64> GetBytes(const QString& address, const QString& caFile);

} // namespace TestPeers
