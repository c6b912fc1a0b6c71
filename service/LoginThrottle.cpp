/*
 * Counts login, registration and save attempts in sliding windows, all under one mutex. Each
 * Counts maps a key to a deque of attempt times appended in call order: Count drops expired times
 * from the front, and Add appends at the back. Each Reserve method checks its limits, then records
 * the attempt; LoginSucceeded and LoginUnchecked later undo parts of a login reservation. The
 * Reserve methods also call SweepIfDue, which removes stale keys at most once per kWindow.
 */
#include "service/LoginThrottle.h"

#include <algorithm>
#include <utility>

namespace
{
std::string Pair(const std::string& account, const std::string& source)
{
    return account + '\n' + source;
}
} // namespace

int LoginThrottle::Counts::Count(const std::string& key, Time now)
{
    const auto it = times_.find(key);
    if (it == times_.end())
        return 0;
    // Times are appended in call order, so the expired ones sit at the front.
    while (!it->second.empty() && now - it->second.front() >= window_)
        it->second.pop_front();
    const int count = static_cast<int>(it->second.size());
    // A key with no times left is removed, so the map does not keep idle keys.
    if (count == 0)
        times_.erase(it);
    return count;
}

void LoginThrottle::Counts::RemoveNewest(const std::string& key)
{
    const auto it = times_.find(key);
    if (it == times_.end())
        return;
    // Drops the most recent time, which takes back the Add made by the same request's reservation.
    it->second.pop_back();
    if (it->second.empty())
        times_.erase(it);
}

void LoginThrottle::Counts::Sweep(Time now)
{
    for (auto it = times_.begin(); it != times_.end();)
        it = !it->second.empty() && now - it->second.back() < window_ ? std::next(it) : times_.erase(it);
}

// clock_ is declared before lastSweep_, so it is set in time to be called here; the first sweep
// comes one kWindow after construction.
LoginThrottle::LoginThrottle(Clock clock, int savesPerHour)
    : clock_(std::move(clock)), savesPerHour_(savesPerHour), lastSweep_(clock_())
{
}

void LoginThrottle::SweepIfDue(Time now)
{
    if (now - lastSweep_ < kWindow)
        return;
    for (Counts* counts : {&pairs_, &accounts_, &sources_, &accountSaves_, &sourceSaves_})
        counts->Sweep(now);
    lastSweep_ = now;
}

AttemptLimits::Admission LoginThrottle::ReserveLogin(const std::string& account, const std::string& source)
{
    const Time now = clock_();
    std::lock_guard lock(mutex_);
    SweepIfDue(now);
    const std::string pair = Pair(account, source);
    // A refused attempt is not recorded, so refusals do not extend the block.
    if (pairs_.Count(pair, now) >= kMaxFailuresPerAccountAndSource ||
        sources_.Count(source, now) >= kMaxAttemptsPerSource)
        return {};
    Admission admission{true, std::chrono::milliseconds(0)};
    // Example: 12 recent failures for the account give beyond = 2, so the delay is 1000 << 2 =
    // 4000 ms. With 13 failures the delay reaches 8000 ms, the cap.
    const int beyond = accounts_.Count(account, now) - kFreeFailuresPerAccount;
    if (beyond >= 0) {
        // Doubles with every failure past the free ones; the shift stops where the cap is reached anyway.
        admission.Delay = std::min(kMaxDelay, std::chrono::milliseconds(kFirstDelay.count() << std::min(beyond, 16)));
    }
    // Recorded before the password is checked, so concurrent attempts already count this one.
    pairs_.Add(pair, now);
    accounts_.Add(account, now);
    sources_.Add(source, now);
    return admission;
}

void LoginThrottle::LoginSucceeded(const std::string& account, const std::string& source)
{
    std::lock_guard lock(mutex_);
    // Success clears the pair's and the account's failures, but the source keeps its earlier
    // attempts and loses only this one.
    pairs_.Erase(Pair(account, source));
    accounts_.Erase(account);
    sources_.RemoveNewest(source);
}

void LoginThrottle::LoginUnchecked(const std::string& account, const std::string& source)
{
    std::lock_guard lock(mutex_);
    pairs_.RemoveNewest(Pair(account, source));
    accounts_.RemoveNewest(account);
    sources_.RemoveNewest(source);
}

bool LoginThrottle::ReserveRegistration(const std::string& source)
{
    const Time now = clock_();
    std::lock_guard lock(mutex_);
    SweepIfDue(now);
    // Registrations share sources_ with logins, so together they stay under kMaxAttemptsPerSource.
    if (sources_.Count(source, now) >= kMaxAttemptsPerSource)
        return false;
    sources_.Add(source, now);
    return true;
}

bool LoginThrottle::ReserveSave(const std::string& account, const std::string& source)
{
    const Time now = clock_();
    std::lock_guard lock(mutex_);
    SweepIfDue(now);
    if (accountSaves_.Count(account, now) >= savesPerHour_ || sourceSaves_.Count(source, now) >= savesPerHour_)
        return false;
    accountSaves_.Add(account, now);
    sourceSaves_.Add(source, now);
    return true;
}
