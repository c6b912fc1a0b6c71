#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Seals a password with AES-256-GCM under a 32-byte key. The sealed form is
// a version byte, a random 12-byte nonce, the cipher text and the 16-byte tag.
class PasswordSealer
{
public:
    static constexpr int kKeyBytes = 32;

    static QByteArray NewKey();
    // Empty on failure (wrong key size, no randomness).
    static QByteArray Seal(const QByteArray& key, const QString& password);
    // Nothing when the key is wrong or the data was altered or cut.
    static std::optional<QString> Open(const QByteArray& key, const QByteArray& sealed);
};
