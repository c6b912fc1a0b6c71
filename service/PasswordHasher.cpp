/*
 * Hashes and verifies passwords with PBKDF2-HMAC-SHA256 through OpenSSL, stored as prefix,
 * iteration count, hex salt and hex hash joined by '$'. Hash and Verify both compute through
 * Derive. Derive takes a turn from a semaphore shared across the process, waiting at most
 * kWaitSeconds. It keeps running, peak and computed counters in atomics. Verify parses the stored
 * string, derives again with its salt and iteration count, and compares the results in constant
 * time.
 */
#include "service/PasswordHasher.h"

#include "service/WholeNumber.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>
#include <vector>

namespace
{
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string ToHex(const unsigned char* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // High nibble first, so byte 0xA7 becomes "a7".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

bool FromHex(const std::string& hex, std::vector<unsigned char>& out)
{
    // An odd length cannot hold whole bytes.
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const std::optional<unsigned> value = WholeNumber<unsigned>(std::string_view(hex).substr(i, 2), 16);
        if (!value)
            return false;
        out.push_back(static_cast<unsigned char>(*value));
    }
    return true;
}

std::counting_semaphore<>& Turns()
{
    // Created once on first use; the number of turns is fixed for the life of the process.
    static std::counting_semaphore<> turns(PasswordHasher::MaxConcurrent());
    return turns;
}
std::atomic<int> running{0};
std::atomic<int> peak{0};
std::atomic<int> computed{0};

enum class Derived { Done, Failed, Busy };

// One core's worth of work per hash: without a bound a flood of logins would take every core.
Derived Derive(const std::string& secret, const unsigned char* salt, int saltSize, int iterations, unsigned char* out)
{
    if (!Turns().try_acquire_for(std::chrono::seconds(PasswordHasher::kWaitSeconds)))
        return Derived::Busy;
    const int now = ++running;
    // Raises peak to now unless another thread already stored more; a failed exchange reloads seen
    // and tests again.
    for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
    ++computed;
    const bool ok = PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt, saltSize, iterations,
                                      EVP_sha256(), kHashBytes, out) == 1;
    // The turn is given back whether PBKDF2 succeeded or not.
    --running;
    Turns().release();
    return ok ? Derived::Done : Derived::Failed;
}
} // namespace

int PasswordHasher::MaxConcurrent()
{
    // hardware_concurrency may report 0, so at least 2 turns are allowed.
    static const int count = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    return count;
}

int PasswordHasher::PeakConcurrent()
{
    return peak.load();
}

int PasswordHasher::Computed()
{
    return computed.load();
}

std::string PasswordHasher::Hash(const std::string& secret)
{
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    if (RAND_bytes(salt, kSaltBytes) != 1 || Derive(secret, salt, kSaltBytes, kIterations, hash) != Derived::Done)
        return {};
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + ToHex(salt, kSaltBytes) + "$" +
           ToHex(hash, kHashBytes);
}

PasswordHasher::Check PasswordHasher::Verify(const std::string& secret, const std::string& stored)
{
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.compare(0, prefix.size(), prefix) != 0)
        return Check::Mismatch;
    const size_t a = prefix.size();
    const size_t b = stored.find('$', a);
    // When b is npos, c stays npos and the check below rejects the string.
    const size_t c = b == std::string::npos ? b : stored.find('$', b + 1);
    if (c == std::string::npos)
        return Check::Mismatch;
    const std::optional<int> iterations = WholeNumber<int>(std::string_view(stored).substr(a, b - a));
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    // The iteration bound caps the work a stored string can demand. The salt may have any decoded
    // length, but the hash must be exactly 32 bytes.
    if (!iterations || *iterations < 1 || *iterations > 10000000 || !FromHex(stored.substr(b + 1, c - b - 1), salt) ||
        !FromHex(stored.substr(c + 1), expected) || expected.size() != kHashBytes)
        return Check::Mismatch;
    unsigned char hash[kHashBytes];
    switch (Derive(secret, salt.data(), static_cast<int>(salt.size()), *iterations, hash)) {
    case Derived::Busy:
        // Kept apart from Mismatch so that an overloaded server is not reported as a wrong
        // password.
        return Check::Busy;
    case Derived::Failed:
        return Check::Mismatch;
    case Derived::Done:
        break;
    }
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(hash, expected.data(), kHashBytes) == 0 ? Check::Match : Check::Mismatch;
}
