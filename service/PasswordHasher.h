#pragma once

#include <string>

// Slow salted hashes of the password values the clients send (PBKDF2-HMAC-SHA256),
// kept as "pbkdf2-sha256$ITERATIONS$SALTHEX$HASHHEX".
class PasswordHasher
{
public:
    static constexpr int Iterations = 100000;

    // Empty on failure.
    static std::string Hash(const std::string& secret);
    static bool Verify(const std::string& secret, const std::string& stored);
};
