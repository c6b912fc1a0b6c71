#include "hdd/HddOptions.h"
#include "common/DiskResultNames.h"
#include "hdd/HddConfig.h"

#include <gtest/gtest.h>

// What hdd measures when Benchmark starts it (no arguments), and where it
// reports: the defaults of HddConfig alone are not what the program runs.
TEST(HddOptions, WithoutArgumentsTheFullMeasurementGoesToTheRealKey)
{
    const HddOptions real = HddOptions::Parse({QStringLiteral("hdd")});
    ASSERT_TRUE(real.error.isEmpty()) << real.error.toStdString();
    EXPECT_FALSE(real.help);
    EXPECT_FALSE(real.trial);
    EXPECT_EQ(real.ResultKey(), QString::fromLatin1(DiskResultNames::Key));
    const HddConfig config = HddConfig::ForSize(DataFolder(QStringLiteral("/tmp")), real.sizeMiB);
    EXPECT_EQ(config.sequentialBytes, 1024u * HddConfig::kMiB);
    EXPECT_EQ(config.seekFileBytes, 256u * HddConfig::kMiB);
    EXPECT_EQ(config.seekCount, 500);

    // Any --size, even the full one, is a trial with a key of its own.
    for (const char* size : {"4", "1024"}) {
        const HddOptions trial =
            HddOptions::Parse({QStringLiteral("hdd"), QStringLiteral("--size"), QString::fromLatin1(size)});
        ASSERT_TRUE(trial.error.isEmpty()) << size;
        EXPECT_TRUE(trial.trial) << size;
        EXPECT_EQ(trial.sizeMiB, QString::fromLatin1(size).toInt());
        EXPECT_EQ(trial.ResultKey(), QString::fromLatin1(DiskResultNames::TrialKey)) << size;
    }
}
