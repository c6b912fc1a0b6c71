/*
 * Runs a throwaway PostgreSQL cluster for tests. The constructor finds the newest installed server
 * programs, initialises a data folder in a temporary directory and starts a server reachable only
 * through a Unix socket there. It stores an error string instead of throwing at each failed step.
 * When the process is root, every tool runs as the nobody user through setpriv. Execute, Value and
 * NewDatabase all go through Query, which opens a new libpq connection per call and returns the
 * saved error while the server is not running. Shared gives one lazily built instance.
 */
#include "support/PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QVersionNumber>

#include <libpq-fe.h>
#include <unistd.h>

#include <memory>

namespace
{
// Used as both the user and the group id of the folder's owner and of the tools.
constexpr uid_t kNobody = 65534;
const char* const kUser = "kestrova";
const char* const kPort = "5432"; // names the socket file only; nothing listens on TCP

// The newest installed version's programs.
QString FindBinaries()
{
    // Folder names are compared as versions, so 16 beats 9.6 where string order would not.
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber version = QVersionNumber::fromString(entry);
        const QString bin = root.filePath(entry + QStringLiteral("/bin"));
        // A folder counts only when both initdb and pg_ctl exist in its bin.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")) &&
            (best.isEmpty() || version > bestVersion)) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}
} // namespace

PostgresServer::PostgresServer()
{
    bin_ = FindBinaries();
    if (bin_.isEmpty()) {
        error_ = "no PostgreSQL server programs under /usr/lib/postgresql/*/bin (scripts/setup installs them)";
        return;
    }
    if (!dir_.isValid()) {
        error_ = "cannot make a temporary folder";
        return;
    }
    // As root, the folder is handed to nobody so that initdb, run as nobody, can create the data
    // folder inside it.
    asNobody_ = ::geteuid() == 0;
    const QByteArray path = QFile::encodeName(dir_.path());
    if (asNobody_ && ::chown(path.constData(), kNobody, kNobody) != 0) {
        error_ = "cannot hand the temporary folder to nobody";
        return;
    }
    std::string output;
    const QString data = dir_.filePath(QStringLiteral("data"));
    // Trust authentication allows connections without a password; --no-sync skips flushing the new
    // cluster to disk.
    if (!RunTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QString::fromLatin1(kUser),
                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
                 output)) {
        // As nobody, every folder above the temporary one must let it through.
        error_ = "initdb failed in " + dir_.path().toStdString() + (asNobody_ ? " (run as nobody): " : ": ") + output;
        return;
    }
    // From here on the folder may hold a running server: the destructor stops it whatever happens next.
    started_ = true;
    // -k puts the socket in the temporary folder, listen_addresses='' turns off TCP, and -F turns
    // off fsync.
    const QString options =
        QStringLiteral("-k %1 -p %2 -c listen_addresses='' -F").arg(dir_.path(), QLatin1String(kPort));
    // -w with -t 60 waits for startup, so running_ is set only once connections can succeed.
    if (!RunTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), data, QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")),
                  QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                  QStringLiteral("start")},
                 output)) {
        // The server log is appended to pg_ctl's output to give the reason for the failure.
        QFile log(dir_.filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        error_ = "pg_ctl start failed: " + output + log.readAll().toStdString();
        return;
    }
    running_ = true;
}

PostgresServer::~PostgresServer()
{
    // Nothing was started if initdb failed; the temporary folder itself goes with QTemporaryDir.
    if (!started_)
        return;
    std::string output;
    // Immediate mode skips a clean shutdown, since the data is thrown away.
    RunTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
            output);
}

PostgresServer& PostgresServer::Shared()
{
    // Function-local static: built on the first call and destroyed at program exit.
    static PostgresServer server;
    return server;
}

bool PostgresServer::RunTool(const QString& tool, const QStringList& args, std::string& output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server and its tools must not inherit the test's working folder: nobody may not enter it.
    process.setWorkingDirectory(dir_.path());
    const QString program = bin_ + u'/' + tool;
    // setpriv sets the real and effective ids to nobody and drops supplementary groups before
    // running the tool.
    if (asNobody_) {
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                                  QStringLiteral("--clear-groups"), program} +
                          args);
    } else {
        process.start(program, args);
    }
    // After 120 s the tool is killed and waited for, so no process is left behind.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        output = tool.toStdString() + " did not finish";
        return false;
    }
    output = process.readAll().toStdString();
    // Success needs both a normal exit and exit code 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::string PostgresServer::Uri(const std::string& database) const
{
    return "postgresql://" + std::string(kUser) + "@/" + database + "?host=" + dir_.path().toStdString() +
           "&port=" + kPort;
}

bool PostgresServer::Execute(const std::string& database, const std::string& sql, std::string& error) const
{
    std::optional<std::string> ignored;
    return Query(database, sql, error, ignored);
}

std::optional<std::string> PostgresServer::Value(const std::string& database, const std::string& sql,
                                                 std::string& error) const
{
    std::optional<std::string> value;
    // Success with no rows leaves value empty, and error then says so.
    if (Query(database, sql, error, value) && !value)
        error = "no rows";
    return value;
}

bool PostgresServer::Query(const std::string& database, const std::string& sql, std::string& error,
                           std::optional<std::string>& first) const
{
    if (!running_) {
        error = error_;
        return false;
    }
    // A fresh connection on each call; PQfinish closes it on every return path, including a failed
    // connect.
    const std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(Uri(database).c_str()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        error = PQerrorMessage(conn.get());
        return false;
    }
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    // Both row-returning and plain commands succeed; any other status reports the server's
    // message.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        error = PQresultErrorMessage(result.get());
        return false;
    }
    // Only the first column of the first row is kept.
    if (status == PGRES_TUPLES_OK && PQntuples(result.get()) > 0 && PQnfields(result.get()) > 0)
        first = PQgetvalue(result.get(), 0, 0);
    return true;
}

std::string PostgresServer::NewDatabase(std::string& error)
{
    // Names count up per instance: kestrova_1, kestrova_2 and so on; a failed CREATE still uses up
    // its number.
    const std::string name = "kestrova_" + std::to_string(++databases_);
    if (!Execute("postgres", "CREATE DATABASE " + name, error))
        return {};
    return name;
}
