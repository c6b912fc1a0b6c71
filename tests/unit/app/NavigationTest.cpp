/*
 * Checks Navigation's lookups. Per stage it checks the page and, for each of the seven top
 * buttons, the picture and whether the button is enabled. It also checks which picture a menu item
 * gets from its selected and hovered state.
 */
#include "app/Navigation.h"

#include <gtest/gtest.h>

// ZmienKarte's table: per stage the top menu's pictures and enabled buttons
// (Info, CPU, RAM, disk, 2D, 3D, results) and the page shown.
TEST(Navigation, StageTable)
{
    struct Row {
        int stage;
        int pictures[7];
        bool enabled[7];
        int page;
    };
    const Row rows[] = {
        {1, {26, 40, 41, 42, 43, 44, 45}, {true, false, false, false, false, false, false}, 0},
        {2, {72, 27, 41, 42, 43, 44, 45}, {false, false, false, false, false, false, false}, 1},
        {3, {72, 40, 28, 42, 43, 44, 45}, {false, false, false, false, false, false, false}, 2},
        {4, {72, 40, 41, 29, 43, 44, 45}, {false, false, false, false, false, false, false}, 3},
        {5, {72, 40, 41, 42, 30, 44, 45}, {false, false, false, false, false, false, false}, 4},
        {6, {72, 40, 41, 42, 43, 31, 45}, {false, false, false, false, false, false, false}, 5},
        {7, {19, 20, 21, 22, 23, 24, 25}, {true, true, true, true, true, true, true}, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stage);
        EXPECT_TRUE(Navigation::IsKnownStage(row.stage));
        EXPECT_EQ(Navigation::PageForStage(row.stage), row.page);
        for (int j = 0; j < 7; ++j) {
            // Buttons are numbered from 1 in these calls, so column j of a row is button j + 1.
            EXPECT_EQ(Navigation::TopPictureForStage(row.stage, j + 1), row.pictures[j]) << "button " << j + 1;
            EXPECT_EQ(Navigation::TopEnabledForStage(row.stage, j + 1), row.enabled[j]) << "button " << j + 1;
        }
    }
    // Stages outside 1..7 are unknown; 0 and 8 test both edges.
    for (int stage : {0, 8, 9})
        EXPECT_FALSE(Navigation::IsKnownStage(stage)) << stage;
}

TEST(Navigation, HoverRules)
{
    // Main menu: selected beats hovered beats normal.
    EXPECT_EQ(Navigation::MainPicture(2, 2, 2), 11);
    EXPECT_EQ(Navigation::MainPicture(2, 2, 0), 6);
    EXPECT_EQ(Navigation::MainPicture(3, 2, 0), 2);
    // The top menu keeps the same precedence. Button 4, neither selected nor hovered, gives 22,
    // the same picture stage 7's row gives it.
    EXPECT_EQ(Navigation::TopPicture(7, 7, 7), 32);
    EXPECT_EQ(Navigation::TopPicture(1, 1, 0), 33);
    EXPECT_EQ(Navigation::TopPicture(4, 1, 0), 22);
}
