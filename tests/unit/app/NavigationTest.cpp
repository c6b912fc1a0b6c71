#include "app/Navigation.h"

#include <gtest/gtest.h>

TEST(Navigation, HoverRules)
{
    // Main menu: selected beats hovered beats normal.
    EXPECT_EQ(Navigation::MainPicture(2, 2, 2), 11);
    EXPECT_EQ(Navigation::MainPicture(2, 2, 0), 6);
    EXPECT_EQ(Navigation::MainPicture(3, 2, 0), 2);
    EXPECT_EQ(Navigation::TopPicture(7, 7, 7), 32);
    EXPECT_EQ(Navigation::TopPicture(1, 1, 0), 33);
    EXPECT_EQ(Navigation::TopPicture(4, 1, 0), 22);
}
