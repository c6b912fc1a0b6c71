#pragma once

#include <chrono>
#include <string>

// The limits on logins, registrations and saves. Each attempt is counted
// before its work is done, in one step with the check, so that parallel
// requests cannot all pass a limit that each of them alone would meet.
class AttemptLimits
{
public:
    struct Admission {
        bool Allowed = false;
        // How long to wait before checking the password.
        std::chrono::milliseconds Delay{0};
    };

    virtual ~AttemptLimits() = default;

    // Counts the login as failed until LoginSucceeded says otherwise.
    virtual Admission ReserveLogin(const std::string& account, const std::string& source) = 0;
    // The owner is back: the account's counts start again and the source gets its attempt back.
    virtual void LoginSucceeded(const std::string& account, const std::string& source) = 0;
    // The password was never checked (no hash turn, storage error): the attempt is given back.
    virtual void LoginUnchecked(const std::string& account, const std::string& source) = 0;
    // Registrations share the source's limit with failed logins.
    virtual bool ReserveRegistration(const std::string& source) = 0;
    virtual bool ReserveSave(const std::string& account, const std::string& source) = 0;
};
