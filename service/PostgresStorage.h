#pragma once

#include "service/PostgresPool.h"
#include "service/ServiceStorage.h"

#include <chrono>

// Accounts and uploaded runs in a PostgreSQL database that several service instances may share. Addresses
// and run fields are kept as the bytes they came as, as in SQLite; every statement sends its values as
// parameters.
class PostgresStorage : public ServiceStorage
{
public:
    // conninfo is a libpq connection string or postgresql:// URI. Brings the schema up to date first.
    PostgresStorage(const std::string& conninfo, int connections = PostgresPool::kDefaultSize,
                    std::chrono::milliseconds wait = PostgresPool::kDefaultWait);

    // The schema version the code expects; the database records the one it has.
    static int SchemaVersion();

    bool IsOpen() const override { return open_; }
    bool Healthy() override;
    AddResult AddUser(const std::string& email, const std::string& passwordValue,
                      std::string* publicId = nullptr) override;
    LoginResult Login(const std::string& email, const std::string& passwordValue, std::string& publicId) override;
    std::optional<long long> FindUser(const std::string& publicId) override;
    bool SaveRun(long long userId, const std::map<std::string, std::string>& fields) override;
    long long RunCount(long long userId) override;
    std::vector<Run> Runs(long long userId, long long skip = 0, int limit = 1000000) override;
    std::optional<Contents> Export() override;
    bool Import(const Contents& contents) override;

    PostgresPool& Pool() { return pool_; }

private:
    bool Migrate();

    PostgresPool pool_;
    bool open_ = false;
};
