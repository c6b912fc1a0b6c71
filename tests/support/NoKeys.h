#pragma once

#include "online/PasswordKeyStore.h"

// A key store with no keyring behind it: nothing can be sealed or unsealed.
class NoKeys : public PasswordKeyStore
{
public:
    std::optional<QByteArray> Key(bool) override { return std::nullopt; }
    void Remove() override {}
};
