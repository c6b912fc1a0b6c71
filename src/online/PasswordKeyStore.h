#pragma once

#include <QByteArray>

#include <optional>

// Keeps the per-user key that seals the stored password, out of the user store.
class PasswordKeyStore
{
public:
    virtual ~PasswordKeyStore() = default;
    // The key; with create, a new one is made and kept when there is none.
    // Nothing when the keeper is unavailable or refuses.
    virtual std::optional<QByteArray> Key(bool create) = 0;
    virtual void Remove() = 0;
};
