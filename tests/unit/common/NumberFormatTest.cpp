#include "common/NumberFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(NumberFormat, BothPatterns)
{
    struct Case {
        double value;
        const char* rate;  // "####.00"
        const char* fixed; // "###0.00"
    };
    const Case cases[] = {
        {0.5, ".50", "0.50"},       {0.0, ".00", "0.00"},      {1.0, "1.00", "1.00"},
        {123.456, "123.46", "123.46"}, {2.345678, "2.35", "2.35"}, {12345.0, "12345.00", "12345.00"},
        {0.004, ".00", "0.00"},     {9.999, "10.00", "10.00"}, {-0.5, "-.50", "-0.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat::Rate(c.value, u'.'), QString::fromLatin1(c.rate)) << c.value;
        EXPECT_EQ(NumberFormat::Fixed(c.value, u'.'), QString::fromLatin1(c.fixed)) << c.value;
    }
}

TEST(NumberFormat, UsesTheLocaleSeparator)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(NumberFormat::Rate(0.5), QStringLiteral(",50"));
    EXPECT_EQ(NumberFormat::Fixed(1234.5), QStringLiteral("1234,50")); // no thousands separator
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(NumberFormat::Fixed(0.5), QStringLiteral("0.50"));
    QLocale::setDefault(saved);
}
