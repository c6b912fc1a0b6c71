#pragma once

#include "online/PasswordKeyStore.h"

#include <QString>

// The key in the desktop's Secret Service (through QtKeychain), bound to the
// user's login keyring. Calls wait in a local event loop without user input.
class KeychainKeyStore : public PasswordKeyStore
{
public:
    static constexpr int kTimeoutMs = 10000;

    explicit KeychainKeyStore(QString service = QStringLiteral("Kestrova Test"),
                              QString entry = QStringLiteral("password-key"));

    std::optional<QByteArray> Key(bool create) override;
    void Remove() override;

private:
    QString service_;
    QString entry_;
};
