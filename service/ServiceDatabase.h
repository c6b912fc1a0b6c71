#pragma once

#include "service/ServiceStorage.h"

#include <mutex>

struct sqlite3;

// Accounts and uploaded runs in one SQLite file. Every statement binds its values.
class ServiceDatabase : public ServiceStorage
{
public:
    // Creates the file or brings an older one up to date in place.
    explicit ServiceDatabase(const std::string& path);
    ~ServiceDatabase() override;
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    bool IsOpen() const override { return db_ != nullptr; }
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

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};
