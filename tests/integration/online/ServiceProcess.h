#pragma once

#include "support/Certificates.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QProcess;

namespace TestPeers
{

// The real kestrova-service, started with the test certificates and a fresh
// database in a scratch folder.
class ServiceProcess
{
public:
    ServiceProcess(const Certificates& certificates, const QString& salt, const QString& token, const QString& version,
                   const QStringList& extraArguments = {}, const std::function<void()>& inChild = {},
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~ServiceProcess();

    bool Running() const { return port_ > 0; }
    // What the service printed on its error output; complete once it has exited.
    QString Errors() const;
    // Waits for the service to exit by itself; its exit code, or -1 while it still runs.
    int ExitCode(int waitMs = 10000);
    int Port() const { return port_; }
    // The service's process id, 0 when it is not running.
    qint64 Pid() const;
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

} // namespace TestPeers
