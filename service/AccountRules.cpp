#include "service/AccountRules.h"

#include <QString>

size_t AccountRules::Characters(const std::string& utf8)
{
    size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // continuation bytes belong to the character before
            ++count;
    return count;
}

bool AccountRules::AcceptableRegistration(const std::string& email, const std::string& password)
{
    return !email.empty() && Characters(email) <= kMaxEmailCharacters && email.find('@') != std::string::npos &&
           !password.empty() && Characters(password) <= kMaxPasswordCharacters;
}

std::string AccountRules::EmailKey(const std::string& email)
{
    return QString::fromUtf8(email.data(), static_cast<qsizetype>(email.size())).toCaseFolded().toStdString();
}
