#pragma once

#include "service/AttemptLimits.h"
#include "service/ServiceStorage.h"

#include <string>

// Registrations on the web form. Each costs one slow hash whether the address
// is new or taken, so the answer tells nothing sooner than a real attempt, and
// counts against the client's limit shared with failed logins.
class Registration
{
public:
    static constexpr const char* kBadInput = "Podaj adres e-mail (do 66 znaków) i hasło (do 32 znaków).";
    static constexpr const char* kUntypablePassword =
        "Hasło zawiera znaki, których nie można wpisać w programie. Użyj liter, cyfr i zwykłych znaków.";
    static constexpr const char* kTooMany = "Zbyt wiele prób z tego adresu. Spróbuj ponownie później.";
    static constexpr const char* kAdded = "Konto zostało utworzone. Możesz zalogować się w programie.";
    static constexpr const char* kExists = "Konto z tym adresem już istnieje.";
    static constexpr const char* kFailed = "Wystąpił błąd.";

    Registration(ServiceStorage& storage, AttemptLimits& limits, std::string salt);

    // What the form gets shown above it.
    std::string Register(const std::string& email, const std::string& password, const std::string& source);

private:
    ServiceStorage& storage_;
    AttemptLimits& limits_;
    std::string salt_;
};
