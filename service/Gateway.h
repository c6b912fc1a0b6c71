#pragma once

#include "service/ServiceDatabase.h"

#include <map>
#include <string>

// The actions of /api/gateway: ping, login, save and version. Replies are the
// short plain texts the clients compare whole.
class Gateway
{
public:
    static constexpr size_t MaxFieldCharacters = 512;

    Gateway(ServiceDatabase& database, std::string token, std::string version);

    std::string Handle(const std::multimap<std::string, std::string>& fields, const std::string& userAgent);

private:
    std::string Login(const std::multimap<std::string, std::string>& fields);
    std::string Save(const std::multimap<std::string, std::string>& fields);

    ServiceDatabase& database_;
    std::string token_;
    std::string version_;
};
