#include "service/AccountRules.h"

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
    return !email.empty() && Characters(email) <= MaxEmailCharacters && email.find('@') != std::string::npos &&
           !password.empty() && Characters(password) <= MaxPasswordCharacters;
}
