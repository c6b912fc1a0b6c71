/*
 * Checks how ResultsPaging turns a run count and the page text taken from a request into the page
 * shown, the number of pages and the runs to skip, at 50 runs a page.
 */
#include "service/ResultsPaging.h"

#include <gtest/gtest.h>

TEST(ResultsPaging, NewestFirstAPageAtATimeWhateverIsAsked)
{
    static_assert(ResultsPaging::kPerPage == 50, "the cases below count in pages of 50");
    struct Case {
        long long runs;
        std::string asked;
        long long page, pages, skip;
    };
    // Each row is runs, asked text, then the expected page, pages and skip. For example, 120 runs
    // make 3 pages, and asking 99 is clamped to page 3, skipping (3-1)*50=100. Text that is not
    // plain digits, or is zero, falls back to page 1. So does a number too large to read, unlike
    // 99. No runs still make one page.
    const Case cases[] = {
        {0, "", 1, 1, 0},
        {0, "3", 1, 1, 0},
        {50, "2", 1, 1, 0},
        {51, "", 1, 2, 0},
        {51, "2", 2, 2, 50},
        {120, "3", 3, 3, 100},
        {120, "99", 3, 3, 100},
        {120, "0", 1, 3, 0},
        {120, "-2", 1, 3, 0},
        {120, "x", 1, 3, 0},
        {120, "2x", 1, 3, 0},
        {120, " 2", 1, 3, 0},
        {120, "+2", 1, 3, 0},
        {120, "2.0", 1, 3, 0},
        {120, "99999999999999999999", 1, 3, 0},
        {5000, "100", 100, 100, 4950},
    };
    for (const Case& c : cases) {
        const ResultsPaging paging(c.runs, c.asked);
        EXPECT_EQ(paging.Page(), c.page) << c.runs << " '" << c.asked << "'";
        EXPECT_EQ(paging.Pages(), c.pages) << c.runs << " '" << c.asked << "'";
        EXPECT_EQ(paging.Skip(), c.skip) << c.runs << " '" << c.asked << "'";
    }
}
