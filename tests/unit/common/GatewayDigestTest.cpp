#include "common/GatewayDigest.h"

#include <gtest/gtest.h>

// Digests worked out apart from the program (iconv to Windows-1250, md5sum): the
// service must accept what the program sends, so both sides hash the same bytes
// in the same order, whichever form of the text they hold.
TEST(GatewayDigest, SaltFollowsTheTextAndPolishLettersHashAsWindows1250)
{
    struct Case {
        const char* text; // UTF-8
        const char* salt;
        const char* digest;
    };
    const Case cases[] = {
        {"zażółć", "S4lt", "eaae7857c9c2cadf5a8e5158c5578810"},
        {"S4lt", "zażółć", "f02aef0c9b208b8d0b02c56f8af22bd1"},
        {"", "S4lt", "ef18b8805bf74ff65fff635b328a436f"},
        {"42Ab3d", "Ef9h", "7550e519bc4464404b8418b7286f1cef"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString salt = QString::fromUtf8(c.salt);
        EXPECT_EQ(GatewayDigest::Password(text, salt), QLatin1String(c.digest)) << c.text;
        EXPECT_EQ(GatewayDigest::ResultsCheck(text, salt), QLatin1String(c.digest)) << c.text;
        EXPECT_EQ(GatewayDigest::Password(std::string(c.text), std::string(c.salt)), c.digest) << c.text;
        EXPECT_EQ(GatewayDigest::ResultsCheck(std::string(c.text), std::string(c.salt)), c.digest) << c.text;
    }
}
