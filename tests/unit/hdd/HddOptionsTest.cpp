#include "hdd/HddOptions.h"
#include "hdd/HddProgram.h"

#include <gtest/gtest.h>

// What hdd measures when Benchmark starts it (no arguments), and where it
// reports: the defaults of HddConfig alone are not what the program runs.
TEST(HddOptions, WithoutArgumentsTheFullMeasurementGoesToTheRealKey)
{
    const HddOptions real = HddOptions::Parse({QStringLiteral("hdd")});
    ASSERT_TRUE(real.error.isEmpty()) << real.error.toStdString();
    EXPECT_FALSE(real.help);
    const HddProgram program;
    EXPECT_EQ(program.ResultKey(), QStringLiteral("Software\\KestrovaTest"));
    EXPECT_EQ(program.Config().sequentialBytes, 1024u * 1024u * 1024u);
    EXPECT_EQ(program.Config().seekFileBytes, 256u * 1024u * 1024u);
    EXPECT_EQ(program.Config().seekCount, 500);
    EXPECT_EQ(program.Config().seekBytes, 4096u);
    EXPECT_TRUE(program.Config().directIo);
}

// No switch shortens the shipped measurement or sends it elsewhere.
TEST(HddOptions, OnlyHelpIsAccepted)
{
    struct Case {
        QStringList arguments;
        bool help;
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, true},
        {{QStringLiteral("-h")}, true},
        {{QStringLiteral("--size"), QStringLiteral("4")}, false},
        {{QStringLiteral("--size=1024")}, false},
        {{QStringLiteral("--fast")}, false},
        {{QStringLiteral("extra")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const HddOptions options = HddOptions::Parse(QStringList{QStringLiteral("hdd")} + c.arguments);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.error.isEmpty(), c.help) << options.error.toStdString();
    }
    EXPECT_FALSE(HddOptions::HelpText().contains(QStringLiteral("--size")));
}
