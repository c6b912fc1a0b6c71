/*
 * Checks form encoding: EncodeComponent percent-encodes one name or value, and EncodeBody joins
 * "name=value" lines into one request body.
 */
#include "online/FormEncoding.h"

#include <gtest/gtest.h>

// Letters, digits and * - . _ pass through unchanged, and a space becomes '+'. Everything else
// becomes %XX of its UTF-8 bytes in upper-case hex, so 'ł' gives two escapes and '~' is escaped
// too. An empty string gives an empty result.
TEST(FormEncoding, ComponentsKeepOnlyTheUnreservedSet)
{
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("a+b"), "a%2Bb"},
        {QStringLiteral("@"), "%40"},
        {QStringLiteral("ł"), "%C5%82"},
        {QStringLiteral("AZaz09*-._"), "AZaz09*-._"},
        {QStringLiteral("~!'()"), "%7E%21%27%28%29"},
        {QStringLiteral("\n"), "%0A"},
        {QString(), ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(FormEncoding::EncodeComponent(text), encoded) << text.toStdString();
}

// Only the first '=' separates name from value, so the value "a=b" becomes "a%3Db". A line with no
// '=' is encoded whole, and an empty list gives an empty body.
TEST(FormEncoding, BodySplitsEachLineAtTheFirstEquals)
{
    EXPECT_EQ(FormEncoding::EncodeBody(
                  {QStringLiteral("action=login"), QStringLiteral("email="), QStringLiteral("password=a=b")}),
              "action=login&email=&password=a%3Db");
    EXPECT_EQ(FormEncoding::EncodeBody({QStringLiteral("no equals sign")}), "no+equals+sign");
    EXPECT_EQ(FormEncoding::EncodeBody({}), "");
}
