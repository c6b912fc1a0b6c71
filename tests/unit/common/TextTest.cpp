/*
 * Checks the MD5 hex helpers and the Windows-1250 codec. The MD5 of a string is taken over its
 * Windows-1250 bytes, not UTF-8, and comes out as 32 lowercase hex digits. The codec turns
 * characters it has no code for into '?', and its table for bytes 0x80 to 0xFF is checked against
 * glibc's iconv.
 */
#include "common/Md5Hex.h"
#include "common/Windows1250.h"

#include <gtest/gtest.h>

#include <iconv.h>

// RFC 1321, appendix A.5.
TEST(Md5Hex, Rfc1321Suite)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Md5Hex(QString::fromLatin1(text)), QString::fromLatin1(digest)) << text;
}

TEST(Md5Hex, PolishTextHashesItsWindows1250Bytes)
{
    const QString text = QStringLiteral("Zażółć gęślą jaźń");
    const QByteArray bytes = Windows1250::Encode(text);
    // z-dot-above 0xBF, o-acute 0xF3, l-stroke 0xB3, c-acute 0xE6 ...
    EXPECT_EQ(bytes, QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1"));
    EXPECT_EQ(Md5Hex(text), Md5HexOfBytes(bytes));
    // The Polish letters take two UTF-8 bytes each but one Windows-1250 byte, so the two digests
    // must differ.
    EXPECT_NE(Md5Hex(text), Md5HexOfBytes(text.toUtf8()));
    EXPECT_EQ(Md5Hex(text).size(), 32);
    // Equal to its own lowercase form, so the digest holds no uppercase hex letters.
    EXPECT_EQ(Md5Hex(text), Md5Hex(text).toLower());
}

TEST(Windows1250, UnmappedCharactersBecomeQuestionMarks)
{
    // The literal is split so that "b" is not read as part of the \x80 escape, which would
    // otherwise become \x80b.
    EXPECT_EQ(Windows1250::Encode(QStringLiteral("a€b")), QByteArray("a\x80" "b"));
    // Cyrillic, CJK and a character outside the BMP have no code.
    EXPECT_EQ(Windows1250::Encode(QStringLiteral("Жx中") + QString::fromUcs4(U"\U0001F600")), QByteArray("?x??"));
}

// The whole table against glibc's converter: every byte that has a character
// decodes to the same one, and encodes back to the byte.
TEST(Windows1250, TableAgreesWithIconv)
{
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1250");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* inp = in;
        char* outp = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Called with null pointers, iconv resets the converter's state, so a failure on one byte
        // cannot affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv returns (size_t)-1 for a byte with no character in this code page.
        const bool mapped = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
        const QString decoded = Windows1250::Decode(QByteArray(1, static_cast<char>(b)));
        if (mapped) {
            // outp - out is the number of UTF-8 bytes iconv wrote for the single input byte.
            const QString expected = QString::fromUtf8(out, static_cast<int>(outp - out));
            EXPECT_EQ(decoded, expected) << "byte " << b;
            EXPECT_EQ(Windows1250::Encode(expected), QByteArray(1, static_cast<char>(b))) << "byte " << b;
        } else {
            EXPECT_EQ(decoded, QString(QChar(0xFFFD))) << "byte " << b;
        }
    }
    iconv_close(cd);
}
