#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// Counts failed logins per e-mail address and per source address within a
// sliding window; past either limit further attempts are refused before any
// password is hashed. Safe to share between threads.
class LoginThrottle
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kMaxFailuresPerAccount = 10;
    static constexpr int kMaxFailuresPerSource = 50;
    static constexpr std::chrono::minutes kWindow{15};

    explicit LoginThrottle(Clock clock = std::chrono::steady_clock::now);

    bool Allowed(const std::string& account, const std::string& source);
    void Failed(const std::string& account, const std::string& source);
    // The account's owner is back: its count starts again (the source's does not).
    void Succeeded(const std::string& account);

private:
    using Failures = std::map<std::string, std::deque<std::chrono::steady_clock::time_point>>;
    // Drops failures older than the window; true when key still has limit or more.
    bool Over(Failures& failures, const std::string& key, int limit, std::chrono::steady_clock::time_point now);
    void Sweep(Failures& failures, std::chrono::steady_clock::time_point now);

    Clock clock_;
    std::mutex mutex_;
    Failures accounts_;
    Failures sources_;
    std::chrono::steady_clock::time_point lastSweep_;
};
