#pragma once

#include <QString>

#include <string>

// The two digests the program and the service both compute: the MD5 of a text
// followed by the service's salt. A password never travels, and a results page
// address can be made only by whoever knows the salt.
class GatewayDigest
{
public:
    // What a login carries and an account is registered with in place of the password.
    static QString Password(const QString& password, const QString& salt);
    // The last part of an account's results page address.
    static QString ResultsCheck(const QString& userId, const QString& salt);

    // The same for the service, whose texts are UTF-8.
    static std::string Password(const std::string& password, const std::string& salt);
    static std::string ResultsCheck(const std::string& userId, const std::string& salt);
};
