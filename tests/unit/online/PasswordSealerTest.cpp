/*
 * Checks PasswordSealer: NewKey gives a key of kKeyBytes bytes, Seal turns a password into sealed
 * bytes under that key, and Open returns the password as an optional, empty when the key or the
 * data does not match.
 */
#include "online/PasswordSealer.h"

#include <gtest/gtest.h>

TEST(PasswordSealer, OpensOnlyWithTheSameKeyAndUnalteredData)
{
    const QByteArray key = PasswordSealer::NewKey();
    ASSERT_EQ(key.size(), PasswordSealer::kKeyBytes);
    for (const QString& password : {QString(), QStringLiteral("Pąk-Róży-42")}) {
        const QByteArray sealed = PasswordSealer::Seal(key, password);
        ASSERT_FALSE(sealed.isEmpty());
        // An empty password still seals to non-empty bytes; a non-empty one must not show its
        // UTF-8 bytes inside the sealed form.
        if (!password.isEmpty()) {
            EXPECT_FALSE(sealed.contains(password.toUtf8()));
        }
        EXPECT_EQ(PasswordSealer::Open(key, sealed), password);
        EXPECT_NE(PasswordSealer::Seal(key, password), sealed) << "a fresh nonce each time";

        EXPECT_FALSE(PasswordSealer::Open(PasswordSealer::NewKey(), sealed).has_value());
        // Flipping the lowest bit of any single byte, or cutting off the last byte, makes Open
        // refuse the data instead of returning a changed password.
        for (qsizetype i = 0; i < sealed.size(); ++i) {
            QByteArray altered = sealed;
            altered[i] = static_cast<char>(altered[i] ^ 0x01);
            EXPECT_FALSE(PasswordSealer::Open(key, altered).has_value()) << i;
        }
        EXPECT_FALSE(PasswordSealer::Open(key, sealed.left(sealed.size() - 1)).has_value());
    }
    EXPECT_FALSE(PasswordSealer::Open(key, QByteArray()).has_value());
    // A key of the wrong length, here 5 bytes, makes Seal return empty bytes.
    EXPECT_TRUE(PasswordSealer::Seal(QByteArray(5, 'k'), QStringLiteral("x")).isEmpty());
}
