/*
 * Answers the client's form requests: the user agent must equal the token and every field must be
 * short enough, then the action field picks a ping, the version, a login or a save. A login
 * reserves an attempt with the throttle before storage checks the password, gives it back when no
 * check happened, and reports a success. A save is reserved only for a known user. Every answer is
 * a short string: an id, "0", "-1", "OK" or "ERROR".
 */
#include "service/Gateway.h"

#include "service/AccountRules.h"
#include "service/WholeNumber.h"

#include <thread>
#include <utility>

namespace
{
std::string Field(const std::multimap<std::string, std::string>& fields, const std::string& name)
{
    const auto it = fields.find(name);
    // A missing field reads as empty, which every caller treats as ordinary text.
    return it == fields.end() ? std::string() : it->second;
}

const char* const kScoreFields[] = {"cpu", "hdd", "ram", "gpu2d", "gpu3d"};
} // namespace

Gateway::Gateway(ServiceStorage& database, std::string token, std::string version, LoginThrottle::Clock clock,
                 Sleeper sleeper, int savesPerHour)
    : database_(database), token_(std::move(token)), version_(std::move(version)),
      throttle_(std::move(clock), savesPerHour), sleeper_(std::move(sleeper))
{
}

void Gateway::DefaultSleeper(std::chrono::milliseconds delay)
{
    std::this_thread::sleep_for(delay);
}

bool Gateway::PlausibleScore(const std::string& text)
{
    // An absent score is accepted; a present one must be a whole number from 0 to kMaxScore. The
    // sign check refuses "-0", which parses to 0.
    if (text.empty())
        return true;
    const std::optional<long long> score = WholeNumber<long long>(text);
    return score && *score >= 0 && *score <= kMaxScore && text[0] != '-';
}

std::string Gateway::Handle(const std::multimap<std::string, std::string>& fields, const std::string& userAgent,
                            const std::string& source)
{
    if (userAgent != token_)
        return "ERROR";
    // Every field is measured before the action is known, so no handler ever sees an overlong
    // value.
    for (const auto& [name, value] : fields)
        if (AccountRules::Characters(value) > kMaxFieldCharacters)
            return "ERROR";
    const std::string action = Field(fields, "action");
    if (action == "ping")
        return "OK";
    if (action == "login")
        return Login(fields, source);
    if (action == "save")
        return Save(fields, source);
    if (action == "version")
        return version_;
    return "ERROR";
}

std::string Gateway::Login(const std::multimap<std::string, std::string>& fields, const std::string& source)
{
    const std::string email = Field(fields, "email");
    // No account has such an address: they are refused when registering.
    if (!AccountRules::ValidUtf8(email))
        return "-1";
    const std::string account = AccountRules::EmailKey(email);
    // Every attempt costs a slow hash: guessing is stopped before it is computed.
    const AttemptLimits::Admission admission = throttle_.ReserveLogin(account, source);
    if (!admission.Allowed)
        return "ERROR";
    std::string id;
    ServiceStorage::LoginResult result = ServiceStorage::LoginResult::Error;
    try {
        if (admission.Delay.count() > 0)
            sleeper_(admission.Delay);
        result = database_.Login(email, Field(fields, "password"), id);
    } catch (...) {
        // The server answers the failure itself; the attempt checked nothing.
        throttle_.LoginUnchecked(account, source);
        throw;
    }
    // WrongPassword and NoSuchUser leave the reserved attempt counted as failed, as ReserveLogin
    // set it.
    switch (result) {
    case ServiceStorage::LoginResult::Ok:
        throttle_.LoginSucceeded(account, source);
        return id;
    case ServiceStorage::LoginResult::WrongPassword:
        return "0";
    case ServiceStorage::LoginResult::NoSuchUser:
        return "-1";
    case ServiceStorage::LoginResult::Error:
        // Busy or broken, the service learnt nothing about the password: neither did the client.
        throttle_.LoginUnchecked(account, source);
        break;
    }
    return "ERROR";
}

std::string Gateway::Save(const std::multimap<std::string, std::string>& fields, const std::string& source)
{
    for (const char* name : kScoreFields)
        if (!PlausibleScore(Field(fields, name)))
            return "ERROR";
    const std::string user = Field(fields, "user");
    const std::optional<long long> id = database_.FindUser(user);
    // The user is looked up first and the save reserved only if found, so an unknown id uses up no
    // account's limit.
    if (!id || !throttle_.ReserveSave(user, source))
        return "ERROR";
    std::map<std::string, std::string> run;
    // Only the storage's own run fields are taken; any the request lacks are passed as empty
    // strings.
    for (const std::string& name : ServiceStorage::RunFields())
        run[name] = Field(fields, name);
    return database_.SaveRun(*id, run) ? "OK" : "ERROR";
}
