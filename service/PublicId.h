#pragma once

#include <string>

// The id an account is known by to the clients.
class PublicId
{
public:
    // 128 random bits as 32 hexadecimal digits; empty when the system has no randomness to give.
    static std::string New();
};
