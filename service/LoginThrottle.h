#pragma once

#include "service/AttemptLimits.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// The limits kept in this process's memory, within sliding windows:
// - failed logins per (account, source) and attempts (failed logins and
//   registrations) per source are refused past their limits;
// - failed logins per account from all sources only slow the next attempts
//   down, so that guesses from many addresses cannot lock the owner out;
// - saves per account and per source.
// Safe to share between threads.
class LoginThrottle : public AttemptLimits
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kMaxFailuresPerAccountAndSource = 10;
    static constexpr int kMaxAttemptsPerSource = 50;
    static constexpr int kFreeFailuresPerAccount = 10;
    static constexpr std::chrono::milliseconds kFirstDelay{1000};
    // Below the program's 10 seconds without an answer, with a hash to come.
    static constexpr std::chrono::milliseconds kMaxDelay{8000};
    static constexpr std::chrono::minutes kWindow{15};
    static constexpr int kDefaultSavesPerHour = 30;
    static constexpr std::chrono::hours kSaveWindow{1};

    // savesPerHour: per account and per source.
    explicit LoginThrottle(Clock clock = std::chrono::steady_clock::now, int savesPerHour = kDefaultSavesPerHour);

    Admission ReserveLogin(const std::string& account, const std::string& source) override;
    void LoginSucceeded(const std::string& account, const std::string& source) override;
    void LoginUnchecked(const std::string& account, const std::string& source) override;
    bool ReserveRegistration(const std::string& source) override;
    bool ReserveSave(const std::string& account, const std::string& source) override;

private:
    using Time = std::chrono::steady_clock::time_point;

    // Times of attempts per key within one window.
    class Counts
    {
    public:
        explicit Counts(std::chrono::steady_clock::duration window) : window_(window) {}
        // Drops what is older than the window first.
        int Count(const std::string& key, Time now);
        void Add(const std::string& key, Time now) { times_[key].push_back(now); }
        void RemoveNewest(const std::string& key);
        void Erase(const std::string& key) { times_.erase(key); }
        void Sweep(Time now);

    private:
        std::chrono::steady_clock::duration window_;
        std::map<std::string, std::deque<Time>> times_;
    };

    // Keeps the memory bounded by what happened within one window.
    void SweepIfDue(Time now);

    Clock clock_;
    int savesPerHour_;
    std::mutex mutex_;
    Counts pairs_{kWindow};
    Counts accounts_{kWindow};
    Counts sources_{kWindow};
    Counts accountSaves_{kSaveWindow};
    Counts sourceSaves_{kSaveWindow};
    Time lastSweep_;
};
