/*
 * Checks WholeNumber, which accepts text only if all of it is one number in the given base and the
 * value fits the target type.
 */
#include "service/WholeNumber.h"

#include <gtest/gtest.h>

TEST(WholeNumber, OnlyTheWholeTextAsANumber)
{
    // Only a leading minus is allowed, and 2147483648, one past the 32-bit int maximum, is
    // refused.
    const std::pair<std::string, std::optional<int>> decimal[] = {
        {"0", 0},
        {"8443", 8443},
        {"-7", -7},
        {"", std::nullopt},
        {"+7", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"7x", std::nullopt},
        {"0x10", std::nullopt},
        {"2147483648", std::nullopt},
    };
    for (const auto& [text, number] : decimal)
        EXPECT_EQ(WholeNumber<int>(text), number) << "'" << text << "'";

    EXPECT_EQ(WholeNumber<unsigned>("ff", 16), 255u);
    EXPECT_EQ(WholeNumber<unsigned>("0A", 16), 10u);
    EXPECT_EQ(WholeNumber<unsigned>("-1"), std::nullopt);
    EXPECT_EQ(WholeNumber<unsigned>("fg", 16), std::nullopt);
}
