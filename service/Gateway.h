#pragma once

#include "service/LoginThrottle.h"
#include "service/ServiceStorage.h"

#include <functional>
#include <map>
#include <string>

// The actions of /api/gateway: ping, login, save and version. Replies are the
// short plain texts the clients compare whole.
class Gateway
{
public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    static constexpr size_t kMaxFieldCharacters = 512;
    // Well above any score a real machine reaches, far below what overflows the program's integers.
    static constexpr long long kMaxScore = 10'000'000;

    Gateway(ServiceStorage& database, std::string token, std::string version,
            LoginThrottle::Clock clock = std::chrono::steady_clock::now, Sleeper sleeper = DefaultSleeper,
            int savesPerHour = LoginThrottle::kDefaultSavesPerHour);

    // source: the client's network address, for the limits.
    std::string Handle(const std::multimap<std::string, std::string>& fields, const std::string& userAgent,
                       const std::string& source = {});
    // The same limits count registrations on the web form.
    AttemptLimits& Limits() { return throttle_; }

    // The scores of an upload: empty (not sent) or a whole number from 0 to kMaxScore.
    static bool PlausibleScore(const std::string& text);

    static void DefaultSleeper(std::chrono::milliseconds delay);

private:
    std::string Login(const std::multimap<std::string, std::string>& fields, const std::string& source);
    std::string Save(const std::multimap<std::string, std::string>& fields, const std::string& source);

    ServiceStorage& database_;
    std::string token_;
    std::string version_;
    LoginThrottle throttle_;
    Sleeper sleeper_;
};
