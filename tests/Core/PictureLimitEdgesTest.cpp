// The picture-size predicates on every side length around their limits, each
// against integer arithmetic rather than the division they use.
#include "Core/PictureLimits.h"

#include <gtest/gtest.h>

TEST(PictureLimitEdges, TooLongForEverySizeAroundTheAspectLimit)
{
    for (int aspect : {1, 2, 3, 80})
        for (int w = -1; w <= 3 * aspect + 3; ++w)
            for (int h = -1; h <= 3 * aspect + 3; ++h) {
                // ceil(a / b) > n exactly when a > n * b.
                const bool expected = w >= 1 && h >= 1 && (w > aspect * h || h > aspect * w);
                ASSERT_EQ(IsPictureTooLong(w, h, aspect), expected) << w << " x " << h << " at " << aspect;
            }
    EXPECT_FALSE(IsPictureTooLong(80 * 4095, 4095));
    EXPECT_TRUE(IsPictureTooLong(80 * 50 + 1, 50));
    EXPECT_TRUE(IsPictureTooLong(1, 81));
}

TEST(PictureLimitEdges, TooLargeAndTooSmallAtEachSideLimit)
{
    for (int side : {kMinPictureSide - 1, kMinPictureSide, kMinPictureSide + 1, kMaxPictureSide - 1,
                     kMaxPictureSide, kMaxPictureSide + 1})
        for (bool widthVaries : {false, true}) {
            const int w = widthVaries ? side : 1000;
            const int h = widthVaries ? 1000 : side;
            EXPECT_EQ(IsPictureTooLarge(w, h), side >= 4096) << w << " x " << h;
            EXPECT_EQ(IsPictureTooSmall(w, h), side <= 159) << w << " x " << h;
        }
}
