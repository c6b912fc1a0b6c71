#include "app/AutoRunProgress.h"

#include <gtest/gtest.h>

TEST(AutoRunProgress, CountsTheChosenGroupsSlotsOnce)
{
    AutoRunProgress all(0x1F);
    EXPECT_EQ(all.Total(), 21);
    EXPECT_EQ(all.Started(20), QStringLiteral("[1/21] Testowanie grafiki trójwymiarowej (3)"));

    AutoRunProgress some(0x1 | 0x4); // cpu and hdd
    EXPECT_EQ(some.Total(), 15);
    EXPECT_EQ(some.Started(0), QStringLiteral("[1/15] Liczenie całek"));
    EXPECT_EQ(some.Started(0), QString()); // shown again: no new line
    EXPECT_EQ(some.Started(12), QString()); // ram was not chosen
    EXPECT_EQ(some.Started(13), QString()); // no such slot
    EXPECT_EQ(some.Started(25), QStringLiteral("[2/15] Seek time"));
}
