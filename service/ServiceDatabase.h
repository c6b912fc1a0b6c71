#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// Accounts and uploaded runs in SQLite. Every statement binds its values.
// Safe to share between the server's threads.
class ServiceDatabase
{
public:
    enum class LoginResult { Ok, WrongPassword, NoSuchUser, Error };
    enum class AddResult { Added, Exists, Error };

    struct Run {
        std::string Time;
        std::map<std::string, std::string> Fields;
    };

    // The fields of an upload, in the order they are stored and shown.
    static const std::vector<std::string>& RunFields();

    // E-mail addresses are one account whatever their letters' case: this is what they are compared by.
    static std::string EmailKey(const std::string& email);

    // Creates the file or brings an older one up to date in place.
    explicit ServiceDatabase(const std::string& path);
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    bool IsOpen() const { return db_ != nullptr; }

    // passwordValue is what the clients send: the hex MD5 of password and salt. publicId receives the
    // account's id as the clients see it: random, never the row number.
    AddResult AddUser(const std::string& email, const std::string& passwordValue, std::string* publicId = nullptr);
    LoginResult Login(const std::string& email, const std::string& passwordValue, std::string& publicId);
    // The account's row for a client's id.
    std::optional<long long> FindUser(const std::string& publicId);
    bool SaveRun(long long userId, const std::map<std::string, std::string>& fields);
    long long RunCount(long long userId);
    // Newest first, skipping the newest skip runs, at most limit of them.
    std::vector<Run> Runs(long long userId, long long skip = 0, int limit = 1000000);

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};
