/*
 * Both digests, in their QString and UTF-8 std::string forms, are the Md5Hex of the text with the
 * salt appended, so Password and ResultsCheck differ only in which text they hash.
 */
#include "common/GatewayDigest.h"

#include "common/Md5Hex.h"

namespace
{
QString Salted(const QString& text, const QString& salt)
{
    return Md5Hex(text + salt);
}

// Converts from UTF-8 to QString first, so both forms hash the same Windows-1250 bytes.
std::string Salted(const std::string& text, const std::string& salt)
{
    return Salted(QString::fromStdString(text), QString::fromStdString(salt)).toStdString();
}
} // namespace

QString GatewayDigest::Password(const QString& password, const QString& salt)
{
    return Salted(password, salt);
}

QString GatewayDigest::ResultsCheck(const QString& userId, const QString& salt)
{
    return Salted(userId, salt);
}

std::string GatewayDigest::Password(const std::string& password, const std::string& salt)
{
    return Salted(password, salt);
}

std::string GatewayDigest::ResultsCheck(const std::string& userId, const std::string& salt)
{
    return Salted(userId, salt);
}
