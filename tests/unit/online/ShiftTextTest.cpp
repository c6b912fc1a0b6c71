/*
 * Checks ShiftText::Apply. Encode adds each key byte to the text byte at the same position modulo
 * 256, cycling through the key, and Decode subtracts it. The twentieth byte is left alone. The
 * QString form works on the Windows-1250 bytes of the text and key.
 */
#include "online/ShiftText.h"

#include "common/Windows1250.h"

#include <gtest/gtest.h>

namespace
{
// The key is exactly 20 characters long.
const QByteArray kKey = "K3y!of#twenty$chars.";
using Dir = ShiftText::Direction;
} // namespace

TEST(ShiftText, RoundTripsAndLeavesEveryTwentiethByte)
{
    // The lengths 19, 20 and 21 sit around the key length. The generated bytes stay in 0x20..0xFE.
    for (int length : {0, 1, 19, 20, 21, 32}) {
        QByteArray text;
        for (int i = 0; i < length; ++i)
            text.append(static_cast<char>(0x20 + (i * 37) % 0xDF));
        const QByteArray encoded = ShiftText::Apply(text, kKey, Dir::Encode);
        ASSERT_EQ(encoded.size(), text.size());
        EXPECT_EQ(ShiftText::Apply(encoded, kKey, Dir::Decode), text) << length;
        if (length >= 20) {
            EXPECT_EQ(encoded[19], text[19]) << "the 20th character is never shifted";
        }
    }
}

// Worked out by hand from the rule: byte p shifted by key byte p mod 20
// (counting from 1), byte 20 left alone, byte 21 shifted by the first again.
TEST(ShiftText, KnownEncodings)
{
    struct Case {
        QByteArray text;
        QByteArray encoded;
    };
    const Case cases[] = {
        {QByteArray("haslo-do-konta-2024!X"), QByteArray::fromHex("b394ec8dde9387e3a4d0dde2ed85909a91a4a721a3")},
        // "zażółć gęślą jaźń" in Windows-1250.
        {QByteArray::fromHex("7a61bff3b3e62067ea9c6cb9206a619ff1"),
         QByteArray::fromHex("c5943814224c43db6101da2d998ec40752")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toHex().constData());
        EXPECT_EQ(ShiftText::Apply(c.text, kKey, Dir::Encode), c.encoded);
        EXPECT_EQ(ShiftText::Apply(c.encoded, kKey, Dir::Decode), c.text);
    }
    // The text form works on the Windows-1250 bytes.
    const QString encoded =
        ShiftText::Apply(QStringLiteral("zażółć gęślą jaźń"), QString::fromLatin1(kKey), Dir::Encode);
    EXPECT_EQ(Windows1250::Encode(encoded), cases[1].encoded);
}

TEST(ShiftText, ShiftsByKeyCharacterAtPositionModuloKeyLength)
{
    // Position 1 uses key character 1, position 2 key character 2.
    EXPECT_EQ(ShiftText::Apply(QByteArray("\x01\x01", 2), kKey, Dir::Encode), QByteArray("L4"));
}

TEST(ShiftText, WrapsModulo256)
{
    const QByteArray key = QByteArray(1, static_cast<char>(70)) + QByteArray(19, 'x');
    // Decoding 5 with key byte 70 gives 5 − 70 = −65, which wraps to 191; encoding 191 gives 261,
    // which wraps back to 5.
    EXPECT_EQ(static_cast<unsigned char>(ShiftText::Apply(QByteArray(1, 5), key, Dir::Decode)[0]), 191);
    EXPECT_EQ(ShiftText::Apply(QByteArray(1, static_cast<char>(191)), key, Dir::Encode), QByteArray(1, 5));
}

TEST(ShiftText, PolishTextRoundTripsThroughWindows1250)
{
    const QString text = QStringLiteral("zażółć gęślą jaźń");
    const QString key = QString::fromLatin1(kKey);
    EXPECT_EQ(ShiftText::Apply(ShiftText::Apply(text, key, Dir::Encode), key, Dir::Decode), text);
    // An empty key returns the bytes unchanged.
    EXPECT_EQ(ShiftText::Apply(QByteArray("abc"), QByteArray(), Dir::Encode), QByteArray("abc"));
}
