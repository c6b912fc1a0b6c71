#include "common/GatewayDigest.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

// Digests worked out apart from the program (iconv to Windows-1250, md5sum): the
// service must accept what the program sends, so both sides hash the same bytes
// in the same order, whichever form of the text they hold.
TEST(GatewayDigest, SaltFollowsTheTextAndPolishLettersHashAsWindows1250)
{
    struct Case {
        std::string text; // UTF-8
        std::string salt;
        std::string digest;
    };
    const Case cases[] = {
        {"zażółć", "S4lt", "eaae7857c9c2cadf5a8e5158c5578810"},
        {"S4lt", "zażółć", "f02aef0c9b208b8d0b02c56f8af22bd1"},
        {"", "S4lt", "ef18b8805bf74ff65fff635b328a436f"},
        {"42Ab3d", "Ef9h", "7550e519bc4464404b8418b7286f1cef"},
        // A NUL byte is hashed like any other: the text is not cut there.
        {"zażółć\0x"s, "S4lt", "ea512cb0c50b26b59697dd1b81ecc726"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
        const QString salt = QString::fromUtf8(c.salt.data(), static_cast<qsizetype>(c.salt.size()));
        EXPECT_EQ(GatewayDigest::Password(text, salt), QString::fromStdString(c.digest)) << c.text;
        EXPECT_EQ(GatewayDigest::ResultsCheck(text, salt), QString::fromStdString(c.digest)) << c.text;
        EXPECT_EQ(GatewayDigest::Password(c.text, c.salt), c.digest) << c.text;
        EXPECT_EQ(GatewayDigest::ResultsCheck(c.text, c.salt), c.digest) << c.text;
    }
}
