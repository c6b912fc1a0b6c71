#include "service/Registration.h"

#include "common/GatewayDigest.h"
#include "service/AccountRules.h"

#include <utility>

Registration::Registration(ServiceStorage& storage, AttemptLimits& limits, std::string salt)
    : storage_(storage), limits_(limits), salt_(std::move(salt))
{
}

std::string Registration::Register(const std::string& email, const std::string& password, const std::string& source)
{
    if (!AccountRules::AcceptableRegistration(email, password))
        return kBadInput;
    if (!AccountRules::TypableInProgram(password))
        return kUntypablePassword;
    if (!limits_.ReserveRegistration(source))
        return kTooMany;
    // A login with a value no client sends looks the address up without a hash and, when it is taken,
    // checks the stored hash: one slow hash, as adding a new account costs.
    std::string unused;
    switch (storage_.Login(email, std::string(), unused)) {
    case ServiceStorage::LoginResult::NoSuchUser:
        break;
    case ServiceStorage::LoginResult::WrongPassword:
    case ServiceStorage::LoginResult::Ok:
        return kExists;
    case ServiceStorage::LoginResult::Error:
        return kFailed;
    }
    switch (storage_.AddUser(email, GatewayDigest::Password(password, salt_))) {
    case ServiceStorage::AddResult::Added:
        return kAdded;
    case ServiceStorage::AddResult::Exists:
        return kExists;
    case ServiceStorage::AddResult::Error:
        break;
    }
    return kFailed;
}
