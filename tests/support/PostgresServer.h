#pragma once

#include <QTemporaryDir>

#include <optional>
#include <string>

// A private PostgreSQL server for tests: its own cluster in a temporary folder, reached only over a Unix
// socket there, stopped and removed with the object. Run as root (as CI does), the server runs as nobody,
// since PostgreSQL refuses root. The binaries come from /usr/lib/postgresql/*/bin (scripts/setup installs
// them); without them Error says so.
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // One server for the whole test program, started on first use and stopped at its exit.
    static PostgresServer& Shared();

    bool Running() const { return running_; }
    // Why the server is not running.
    const std::string& Error() const { return error_; }

    // A new empty database's name; empty with error set on failure.
    std::string NewDatabase(std::string& error);
    // The URI of a database of this server.
    std::string Uri(const std::string& database) const;
    // Runs sql as the superuser in database; false with the server's message in error.
    bool Execute(const std::string& database, const std::string& sql, std::string& error) const;
    // The first value the query gives, as text; nothing with error set on failure or without rows.
    std::optional<std::string> Value(const std::string& database, const std::string& sql, std::string& error) const;

private:
    // Runs a PostgreSQL program from the binaries' folder, as the server's user; false with its output.
    bool RunTool(const QString& tool, const QStringList& args, std::string& output) const;
    // Runs sql; first receives the first value of its first row, if any.
    bool Query(const std::string& database, const std::string& sql, std::string& error,
               std::optional<std::string>& first) const;

    QTemporaryDir dir_;
    QString bin_;
    bool asNobody_ = false;
    bool started_ = false;
    bool running_ = false;
    std::string error_;
    int databases_ = 0;
};
