#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Where the service keeps its accounts and uploaded runs. The gateway and the
// pages see only this; one host needs nothing more than SQLite
// (ServiceDatabase), several hosts share one PostgreSQL database
// (PostgresStorage). Implementations are safe to share between the server's
// threads.
class ServiceStorage
{
public:
    enum class LoginResult { Ok, WrongPassword, NoSuchUser, Error };
    enum class AddResult { Added, Exists, Error };

    struct Run {
        std::string Time;
        std::map<std::string, std::string> Fields;
    };

    // Everything a store holds, as it is stored: for copying one store into another.
    struct Account {
        long long Id = 0;
        std::string Email;
        std::optional<std::string> EmailKey; // none for an old account whose address differs only in case
        std::string PublicId;
        std::string PasswordHash;
        std::string Created;
        bool operator==(const Account&) const = default;
    };
    struct StoredRun {
        long long Id = 0;
        long long UserId = 0;
        std::string Created;
        std::map<std::string, std::string> Fields;
        bool operator==(const StoredRun&) const = default;
    };
    struct Contents {
        std::vector<Account> Accounts; // by Id
        std::vector<StoredRun> Runs;   // by Id
        bool operator==(const Contents&) const = default;
    };

    // The fields of an upload, in the order they are stored and shown.
    static const std::vector<std::string>& RunFields();

    virtual ~ServiceStorage() = default;

    virtual bool IsOpen() const = 0;
    // Whether the store answers a query now (for health checks): cheap, and changes nothing.
    virtual bool Healthy() = 0;
    // passwordValue is what the clients send: the hex MD5 of password and salt. publicId receives the
    // account's id as the clients see it: random, never a row number. Addresses that differ only in
    // case are one account.
    virtual AddResult AddUser(const std::string& email, const std::string& passwordValue,
                              std::string* publicId = nullptr) = 0;
    virtual LoginResult Login(const std::string& email, const std::string& passwordValue, std::string& publicId) = 0;
    // The account's own key for a client's id.
    virtual std::optional<long long> FindUser(const std::string& publicId) = 0;
    virtual bool SaveRun(long long userId, const std::map<std::string, std::string>& fields) = 0;
    virtual long long RunCount(long long userId) = 0;
    // Newest first, skipping the newest skip runs, at most limit of them.
    virtual std::vector<Run> Runs(long long userId, long long skip = 0, int limit = 1000000) = 0;
    // Nothing on an error.
    virtual std::optional<Contents> Export() = 0;
    // Into an empty store only, keeping every id; false, with nothing written, when it is not empty or on
    // an error.
    virtual bool Import(const Contents& contents) = 0;
};
