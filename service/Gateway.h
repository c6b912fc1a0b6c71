#pragma once

#include "service/LoginThrottle.h"
#include "service/ServiceStorage.h"

#include <map>
#include <string>

// The actions of /api/gateway: ping, login, save and version. Replies are the
// short plain texts the clients compare whole.
class Gateway
{
public:
    static constexpr size_t kMaxFieldCharacters = 512;

    Gateway(ServiceStorage& database, std::string token, std::string version,
            LoginThrottle::Clock clock = std::chrono::steady_clock::now);

    // source: the client's network address, for the limit on failed logins.
    std::string Handle(const std::multimap<std::string, std::string>& fields, const std::string& userAgent,
                       const std::string& source = {});

private:
    std::string Login(const std::multimap<std::string, std::string>& fields, const std::string& source);
    std::string Save(const std::multimap<std::string, std::string>& fields);

    ServiceStorage& database_;
    std::string token_;
    std::string version_;
    LoginThrottle throttle_;
};
