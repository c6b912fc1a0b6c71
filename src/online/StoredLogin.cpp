/*
 * Reads, writes and deletes the stored login in the user registry, sealing the password with a key
 * from the key store and still reading the older shifted-text form.
 */
#include "online/StoredLogin.h"

#include "online/PasswordSealer.h"
#include "online/ShiftText.h"
#include "platform/UserRegistry.h"

#include <utility>

const QString StoredLogin::Key = QStringLiteral("Software\\KestrovaTest");

StoredLogin::StoredLogin(QString registryPath, QString storeKey, PasswordKeyStore& keys)
    : registryPath_(std::move(registryPath)), storeKey_(std::move(storeKey)), keys_(keys)
{
}

std::optional<StoredLogin::Credentials> StoredLogin::Load()
{
    UserRegistry registry(registryPath_);
    if (!registry.OpenKey(Key, true))
        return std::nullopt;
    Credentials c;
    c.Login = registry.ReadString(Key, QStringLiteral("Login")).value_or(QString());
    const std::optional<RegistryValue> hash = registry.Read(Key, QStringLiteral("Hash"));
    if (hash && hash->type == RegistryValue::Type::Binary) {
        // The key is only looked up, not created: a fresh key could never open data sealed before,
        // so a missing key leaves the password empty.
        if (const std::optional<QByteArray> key = keys_.Key(false))
            c.Password = PasswordSealer::Open(*key, hash->bytes).value_or(QString());
    } else if (hash && hash->type == RegistryValue::Type::String) {
        // A string Hash is the older form, undone with the store key from the settings.
        c.Password = ShiftText::Apply(hash->text, storeKey_, ShiftText::Direction::Decode);
    }
    return c;
}

bool StoredLogin::Save(const QString& login, const QString& password)
{
    UserRegistry registry(registryPath_);
    if (!registry.OpenKey(Key, true))
        return false;
    // Login is written whether or not the password can then be kept.
    registry.Write(Key, QStringLiteral("Login"), RegistryValue::OfString(login));
    const std::optional<QByteArray> key = keys_.Key(true);
    const QByteArray sealed = key ? PasswordSealer::Seal(*key, password) : QByteArray();
    return !sealed.isEmpty() && registry.Write(Key, QStringLiteral("Hash"), RegistryValue::OfBinary(sealed));
}

void StoredLogin::Remove()
{
    UserRegistry registry(registryPath_);
    if (registry.OpenKey(Key, true)) {
        registry.DeleteValue(Key, QStringLiteral("Login"));
        registry.DeleteValue(Key, QStringLiteral("Hash"));
        registry.DeleteValue(Key, QStringLiteral("Id"));
    }
    // The sealing key is removed even when the registry key could not be opened.
    keys_.Remove();
}
