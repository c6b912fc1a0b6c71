#pragma once

#include "online/PasswordKeyStore.h"

#include <QString>

#include <optional>

// The e-mail address and password kept between runs under
// "Software\KestrovaTest": "Login" as text, "Hash" as the sealed password.
// The password is never written in a readable or reversible form; a string
// "Hash" from an earlier version is still read (and replaced at the next save).
class StoredLogin
{
public:
    struct Credentials {
        QString Login;
        QString Password;
    };

    static const QString Key;

    StoredLogin(QString registryPath, QString storeKey, PasswordKeyStore& keys);

    // Nothing when the store cannot be opened; missing or unreadable values
    // come back empty.
    std::optional<Credentials> Load();
    // Writes "Login", and "Hash" only when the password could be sealed.
    // True when the password was kept.
    bool Save(const QString& login, const QString& password);
    // Deletes "Login", "Hash" and "Id", and the sealing key.
    void Remove();

private:
    QString registryPath_;
    QString storeKey_;
    PasswordKeyStore& keys_;
};
