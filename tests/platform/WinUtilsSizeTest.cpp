/*
 * These tests check that Size subtracts component by component, and that it compares and hashes by
 * value, so equal sizes collapse in an unordered_set.
 */
#include "platform/WinUtils/Utils/Size.h"

#include <gtest/gtest.h>

#include <unordered_set>

using Veltrix::WinUtils::Utils::Size;

TEST(WinUtilsSize, SubtractsComparesAndHashesByValue)
{
    EXPECT_EQ(Size(10, 4.5) - Size(2.5, 5), Size(7.5, -0.5));
    EXPECT_TRUE(Size(1, 2) == Size(1, 2));
    EXPECT_FALSE(Size(1, 2) == Size(2, 1));
    EXPECT_TRUE(Size(1, 2).Equals(Size(1, 2)));
    EXPECT_EQ(Size::Empty, Size(0, 0));
    // −0.0 compares equal to 0.0, so these two sizes are equal and must hash alike.
    EXPECT_EQ(Size(0.0, 0.0).GetHashCode(), Size(-0.0, 0.0).GetHashCode()); // equal sizes, equal hashes
    EXPECT_NE(Size(1, 2).GetHashCode(), Size(2, 1).GetHashCode());

    // The duplicate Size(1, 2) collapses, leaving 2 entries out of 3.
    const std::unordered_set<Size> sizes{Size(1, 2), Size(1, 2), Size(2, 1)};
    EXPECT_EQ(sizes.size(), 2u);
}
