/*
 * Runs the real kestrova-service as a child process for tests. The constructor builds the shared
 * arguments (scratch SQLite path, salt, token), adds port 0, certificates, version and any extra
 * arguments, starts the binary and reads its first output line to learn the port. Running is true
 * only once that port was parsed. The destructor stops the process. AddUser starts a second,
 * short-lived process with the same shared arguments against the same database.
 */
#include "ServiceProcess.h"

#include "common/ProgramFolder.h"

#include <QProcess>

namespace TestPeers
{

// The service is given port 0 and reports the port it uses on its first line of output, which is
// read back below.
ServiceProcess::ServiceProcess(const Certificates& certificates, const QString& salt, const QString& token,
                               const QString& version, const QStringList& extraArguments,
                               const std::function<void()>& inChild, const QProcessEnvironment& environment)
    : salt_(salt), token_(token), version_(version), process_(std::make_unique<QProcess>())
{
    QStringList args = CommonArguments();
    args << QStringLiteral("--port") << QStringLiteral("0") << QStringLiteral("--cert") << certificates.CertFile()
         << QStringLiteral("--key") << certificates.KeyFile() << QStringLiteral("--version") << version_
         << extraArguments;
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setProcessEnvironment(environment);
    // The modifier runs in the child after fork and before the binary is executed.
    if (inChild)
        process_->setChildProcessModifier(inChild);
    process_->start(ProgramFolder() + QStringLiteral("kestrova-service"), args);
    // If the process does not start within 5 seconds, port_ stays 0 and Running reports false.
    if (!process_->waitForStarted(5000))
        return;
    QByteArray output;
    // Reads until a newline arrives or 10 seconds pass with no output; for "listening on 4433\n",
    // mid(13) gives "4433\n", trimmed to 4433. Any other first line leaves port_ at 0.
    while (!output.contains('\n') && process_->waitForReadyRead(10000))
        output += process_->readAllStandardOutput();
    if (output.startsWith("listening on "))
        port_ = output.mid(13).trimmed().toInt();
}

// A running service gets a terminate request and 5 seconds to exit, then is killed and waited on
// for 2 more seconds.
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

QString ServiceProcess::Errors() const
{
    // readAllStandardError consumes the buffered text, so a later call returns only what was
    // written since.
    return QString::fromUtf8(process_->readAllStandardError());
}

int ServiceProcess::ExitCode(int waitMs)
{
    // Times out to -1 while the process still runs; a crash also gives -1, since only a normal
    // exit reports its code.
    if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(waitMs))
        return -1;
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

qint64 ServiceProcess::Pid() const
{
    return process_->processId();
}

QStringList ServiceProcess::CommonArguments() const
{
    // Every invocation, including AddUser, names the scratch database and the same salt and token.
    return {QStringLiteral("--database"), DatabasePath(), QStringLiteral("--salt"), salt_,
            QStringLiteral("--token"),    token_};
}

QString ServiceProcess::DatabasePath() const
{
    return folder_.filePath(QStringLiteral("service.sqlite3"));
}

// AddUser always uses the scratch database path from CommonArguments, not a --database given among
// the constructor's extra arguments.
bool ServiceProcess::AddUser(const QString& email, const QString& password)
{
    // The password goes through standard input, as a careful user would give it.
    QProcess add;
    // The "-" in place of a password tells the service to read it from standard input.
    add.start(ProgramFolder() + QStringLiteral("kestrova-service"),
              CommonArguments() << QStringLiteral("--add-user") << email << QStringLiteral("-"));
    add.write(password.toUtf8() + '\n');
    // Closing the write channel ends the input, so the service sees the single line and no more.
    add.closeWriteChannel();
    // Success needs exit within 20 seconds, a normal exit and code 0.
    return add.waitForFinished(20000) && add.exitStatus() == QProcess::NormalExit && add.exitCode() == 0;
}

} // namespace TestPeers
