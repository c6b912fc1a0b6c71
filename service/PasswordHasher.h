#pragma once

#include <string>

// Slow salted hashes of the password values the clients send (PBKDF2-HMAC-SHA256),
// kept as "pbkdf2-sha256$ITERATIONS$SALTHEX$HASHHEX".
class PasswordHasher
{
public:
    static constexpr int kIterations = 100000;
    // A hash waits at most this long for its turn before giving up.
    static constexpr int kWaitSeconds = 10;

    enum class Check { Match, Mismatch, Busy };

    // At most this many hashes are computed at once, whatever the number of requests.
    static int MaxConcurrent();
    // The most that ran at once so far.
    static int PeakConcurrent();
    // How many hashes were computed so far, to compare what requests cost.
    static int Computed();

    // Empty on failure or when no turn came.
    static std::string Hash(const std::string& secret);
    static Check Verify(const std::string& secret, const std::string& stored);
};
