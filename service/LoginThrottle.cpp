#include "service/LoginThrottle.h"

#include <utility>

LoginThrottle::LoginThrottle(Clock clock) : clock_(std::move(clock)), lastSweep_(clock_()) {}

bool LoginThrottle::Over(Failures& failures, const std::string& key, int limit,
                         std::chrono::steady_clock::time_point now)
{
    const auto it = failures.find(key);
    if (it == failures.end())
        return false;
    while (!it->second.empty() && now - it->second.front() >= kWindow)
        it->second.pop_front();
    if (it->second.empty()) {
        failures.erase(it);
        return false;
    }
    return static_cast<int>(it->second.size()) >= limit;
}

void LoginThrottle::Sweep(Failures& failures, std::chrono::steady_clock::time_point now)
{
    for (auto it = failures.begin(); it != failures.end();)
        it = !it->second.empty() && now - it->second.back() < kWindow ? std::next(it) : failures.erase(it);
}

bool LoginThrottle::Allowed(const std::string& account, const std::string& source)
{
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    // Keeps the memory bounded by what failed within one window.
    if (now - lastSweep_ >= kWindow) {
        Sweep(accounts_, now);
        Sweep(sources_, now);
        lastSweep_ = now;
    }
    return !Over(accounts_, account, kMaxFailuresPerAccount, now) &&
           !Over(sources_, source, kMaxFailuresPerSource, now);
}

void LoginThrottle::Failed(const std::string& account, const std::string& source)
{
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    accounts_[account].push_back(now);
    sources_[source].push_back(now);
}

void LoginThrottle::Succeeded(const std::string& account)
{
    std::lock_guard lock(mutex_);
    accounts_.erase(account);
}
