#include "service/Gateway.h"

#include "service/AccountRules.h"

#include <utility>

namespace
{
std::string Field(const std::multimap<std::string, std::string>& fields, const std::string& name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}
} // namespace

Gateway::Gateway(ServiceStorage& database, std::string token, std::string version, LoginThrottle::Clock clock)
    : database_(database), token_(std::move(token)), version_(std::move(version)), throttle_(std::move(clock))
{
}

std::string Gateway::Handle(const std::multimap<std::string, std::string>& fields, const std::string& userAgent,
                            const std::string& source)
{
    if (userAgent != token_)
        return "ERROR";
    for (const auto& [name, value] : fields)
        if (AccountRules::Characters(value) > kMaxFieldCharacters)
            return "ERROR";
    const std::string action = Field(fields, "action");
    if (action == "ping")
        return "OK";
    if (action == "login")
        return Login(fields, source);
    if (action == "save")
        return Save(fields);
    if (action == "version")
        return version_;
    return "ERROR";
}

std::string Gateway::Login(const std::multimap<std::string, std::string>& fields, const std::string& source)
{
    const std::string email = Field(fields, "email");
    const std::string account = AccountRules::EmailKey(email);
    // Every attempt costs a slow hash: guessing is stopped before it is computed.
    if (!throttle_.Allowed(account, source))
        return "ERROR";
    std::string id;
    switch (database_.Login(email, Field(fields, "password"), id)) {
    case ServiceStorage::LoginResult::Ok:
        throttle_.Succeeded(account);
        return id;
    case ServiceStorage::LoginResult::WrongPassword:
        throttle_.Failed(account, source);
        return "0";
    case ServiceStorage::LoginResult::NoSuchUser:
        throttle_.Failed(account, source);
        return "-1";
    case ServiceStorage::LoginResult::Error:
        break;
    }
    return "ERROR";
}

std::string Gateway::Save(const std::multimap<std::string, std::string>& fields)
{
    const std::optional<long long> id = database_.FindUser(Field(fields, "user"));
    if (!id)
        return "ERROR";
    std::map<std::string, std::string> run;
    for (const std::string& name : ServiceStorage::RunFields())
        run[name] = Field(fields, name);
    return database_.SaveRun(*id, run) ? "OK" : "ERROR";
}
