// The page geometry's rules on every edge: each corner of a small rectangle
// on each side of each edge of the printable area, every correction of one
// axis, and the rounded product at the ends of 32 bits, each against an
// answer reached another way (membership in the area's points, the smallest
// move found by search, 128-bit arithmetic).
#include "App/DocumentBuildGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

TEST(PrintableEdges, BothCornersMustBePointsOfTheArea)
{
    const RECT p{2, 3, 5, 6};
    std::set<std::pair<int, int>> points;
    for (int x = p.left; x <= p.right; ++x)
        for (int y = p.top; y <= p.bottom; ++y)
            points.insert({x, y});
    int accepted = 0;
    int oneCornerOnly = 0;
    for (int l = 0; l <= 8; ++l)
        for (int t = 0; t <= 8; ++t)
            for (int r = 0; r <= 8; ++r)
                for (int b = 0; b <= 8; ++b) {
                    const bool first = points.count({l, t}) != 0;
                    const bool second = points.count({r, b}) != 0;
                    const bool expected = first && second;
                    accepted += expected ? 1 : 0;
                    oneCornerOnly += first != second ? 1 : 0;
                    ASSERT_EQ(FitsPrintable(p, WideRect{l, t, r, b}), expected)
                        << l << " " << t << " " << r << " " << b;
                }
    EXPECT_EQ(accepted, 16 * 16);
    EXPECT_GT(oneCornerOnly, 0);
}

TEST(PrintableEdges, CoordinatesBeyond32BitsNeverFit)
{
    const RECT p{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(FitsPrintable(p, WideRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
    const std::int64_t beyond[] = {std::int64_t{INT_MIN} - 1, std::int64_t{INT_MAX} + 1};
    for (int side = 0; side < 4; ++side)
        for (std::int64_t v : beyond) {
            WideRect r{0, 0, 0, 0};
            (side == 0 ? r.left : side == 1 ? r.top : side == 2 ? r.right : r.bottom) = v;
            EXPECT_FALSE(FitsPrintable(p, r)) << side << " " << v;
        }
}

namespace {

// The correction of one axis reached by search: unchanged when it fits; cut
// to the area when it is longer; else moved by the shortest distance that fits.
std::pair<std::int64_t, std::int64_t> Held(std::int64_t low, std::int64_t high, std::int64_t grow,
                                           std::int64_t lowLimit, std::int64_t highLimit)
{
    if (low >= lowLimit && high + grow <= highLimit)
        return {low, high};
    if (high + grow - low > highLimit - lowLimit)
        return {lowLimit, std::max(lowLimit, highLimit - grow)};
    for (std::int64_t distance = 0;; ++distance)
        for (std::int64_t d : {distance, -distance})
            if (low + d >= lowLimit && high + grow + d <= highLimit)
                return {low + d, high + d};
}

} // namespace

TEST(PrintableEdges, EveryCorrectionOfEachAxisIsTheShortestMoveOrTheCut)
{
    const RECT p{3, 13, 9, 19};
    // A line's width never passes the printable area's side.
    for (int vertical = 0; vertical < 2; ++vertical)
        for (std::int64_t grow = 0; grow <= 6; grow += 2)
            for (std::int64_t low = -3; low <= 15; ++low)
                for (std::int64_t high = low; high <= 15; ++high) {
                    // The other axis lies well inside and must stay.
                    WideRect r = vertical ? WideRect{5, low + 10, 6, high + 10} : WideRect{low, 15, high, 16};
                    const WideRect before = r;
                    const bool changed = HoldInPrintable(p, r, vertical ? 0 : grow, vertical ? grow : 0);
                    const auto expected = vertical ? Held(low + 10, high + 10, grow, p.top, p.bottom)
                                                   : Held(low, high, grow, p.left, p.right);
                    const auto got =
                        vertical ? std::make_pair(r.top, r.bottom) : std::make_pair(r.left, r.right);
                    ASSERT_EQ(got, expected) << vertical << " " << grow << " " << low << " " << high;
                    const auto other =
                        vertical ? std::make_pair(r.left, r.right) : std::make_pair(r.top, r.bottom);
                    ASSERT_EQ(other, vertical ? std::make_pair(before.left, before.right)
                                              : std::make_pair(before.top, before.bottom));
                    const bool moved = r.left != before.left || r.top != before.top ||
                                       r.right != before.right || r.bottom != before.bottom;
                    ASSERT_EQ(changed, moved) << vertical << " " << grow << " " << low << " " << high;
                }
}

TEST(PrintableEdges, RoundedProductAtTheEndsOf32Bits)
{
    const int values[] = {INT_MIN, INT_MIN + 1, -65536, -46341, -3,    -2,          -1,     0,
                          1,       2,           3,      46341,  65536, INT_MAX - 1, INT_MAX};
    for (int a : values)
        for (int b : values)
            for (int c : values) {
                int expected = -1;
                if (c != 0) {
                    // Half away from zero: twice the magnitude plus the divisor, over twice the divisor.
                    const __int128 n = static_cast<__int128>(a) * b;
                    const __int128 an = n < 0 ? -n : n;
                    const __int128 ac = c < 0 ? -static_cast<__int128>(c) : c;
                    const __int128 q = (2 * an + ac) / (2 * ac);
                    const __int128 v = (n < 0) != (c < 0) ? -q : q;
                    if (v >= INT_MIN && v <= INT_MAX)
                        expected = static_cast<int>(v);
                }
                ASSERT_EQ(MulDiv(a, b, c), expected) << a << " * " << b << " / " << c;
            }
}
