#pragma once

#include "service/ConnectionGate.h"
#include "service/LoginThrottle.h"
#include "service/PostgresPool.h"

#include <optional>
#include <string>
#include <vector>

// Command-line options of kestrova-service.
struct ServiceOptions {
    std::string Listen = "127.0.0.1";
    int Port = 8443;
    std::string Database = "kestrova-service.sqlite3";
    std::string Certificate;
    std::string Key;
    std::string Salt;
    std::string Token;
    std::string Version;
    std::string Archive;
    int MaxPerAddress = ConnectionGate::kDefaultMaxPerAddress;
    int SavesPerHour = LoginThrottle::kDefaultSavesPerHour;
    std::vector<AddressRange> TrustedProxies;
    bool PlainHttp = false;
    int DatabaseConnections = PostgresPool::kDefaultSize;
    bool Help = false;
    bool AddUser = false;
    std::string AddUserEmail;
    std::string AddUserPassword;
    bool CopyDatabase = false;
    std::string CopyFrom;
    std::string CopyTo;

    static std::string HelpText();
    // Nothing with a message in error when an option is unknown, incomplete or has a bad value.
    static std::optional<ServiceOptions> Parse(const std::vector<std::string>& args, std::string& error);
};
