/*
 * Checks the two two-decimal patterns: Rate drops the zero before the separator (0.5 gives ".50")
 * and Fixed keeps one (0.5 gives "0.50"). The first test passes the separator directly. The
 * fixture sets Polish regional settings in both Qt and the C library, to show which one supplies
 * the separator and how signs of values rounding to zero are dropped.
 */
#include "common/NumberFormat.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>

#include <gtest/gtest.h>

TEST(NumberFormat, BothPatterns)
{
    struct Case {
        double value;
        const char* rate;  // "####.00"
        const char* fixed; // "###0.00"
    };
    // Rounding carries into the integer part (9.999 gives 10.00), and a negative value below one
    // keeps its sign (-0.5 gives -.50 and -0.50).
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

// Polish regional settings in both places they live: Qt's default locale and
// the C library's LC_NUMERIC (which Qt sets from the environment at start-up).
// The C locale is built here, so the test does not depend on the machine's.
class PolishLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QProcess localedef;
        // localedef compiles pl_PL.UTF-8 into the temporary folder; LOCPATH then points the C
        // library at it.
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("pl_PL"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                         dir.filePath(QStringLiteral("pl_PL.UTF-8"))});
        ASSERT_TRUE(localedef.waitForFinished(60000)) << "localedef (Debian package locales) is needed";
        ASSERT_EQ(localedef.exitCode(), 0) << localedef.readAllStandardError().toStdString();
        qputenv("LOCPATH", QFile::encodeName(dir.path()));
        ASSERT_NE(std::setlocale(LC_NUMERIC, "pl_PL.UTF-8"), nullptr);
        // Confirms the C library now uses a comma, so the checks run under a Polish LC_NUMERIC.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void TearDown() override
    {
        // Puts both settings back so later tests in the process run under C.
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
        QLocale::setDefault(QLocale::c());
    }
    QTemporaryDir dir;
};

TEST_F(PolishLocale, RatesUseTheCommaWithoutAStrayZeroOrSign)
{
    EXPECT_EQ(NumberFormat::Rate(0.5), QStringLiteral(",50"));
    // -0.001 rounds to zero and is shown without a minus sign.
    EXPECT_EQ(NumberFormat::Rate(-0.001), QStringLiteral(",00"));
    EXPECT_EQ(NumberFormat::Rate(102.4), QStringLiteral("102,40"));
    EXPECT_EQ(NumberFormat::Fixed(0.5), QStringLiteral("0,50"));
    EXPECT_EQ(NumberFormat::Fixed(-0.001), QStringLiteral("0,00"));
    EXPECT_EQ(NumberFormat::Fixed(1234.5), QStringLiteral("1234,50")); // no thousands separator
    // LC_NUMERIC stays Polish here, yet the output returns to a full stop, so the separator
    // follows Qt's default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(NumberFormat::Rate(0.5), QStringLiteral(".50"));
    EXPECT_EQ(NumberFormat::Fixed(2.345678), QStringLiteral("2.35"));
}
