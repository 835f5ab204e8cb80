/*
 * Checks the resize filter's three modes, taken here as bilinear (0), bicubic (1) and area average
 * (2), against formulas written out in 64-bit integers. Resize always writes into a separate
 * destination. The reference functions start from a copy of the destination's earlier pixels and
 * write colour bytes only, so comparing whole rows also proves that alpha is kept. Other tests
 * cover byte-swapped 16-bit samples, products past 2^31, refused sizes, an unknown mode and a
 * short block.
 */
#include "FilterTestSupport.h"
#include "Filters/CubicTable.h"
#include "Filters/FilterRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

int32_t Resize(Picture& src, Picture& dst, int32_t mode, EventRecorder* recorder = nullptr)
{
    const int32_t block[2] = {mode, 0};
    return RunFilter(UCF_ID_RESIZE, src, &dst, block, sizeof(block), recorder);
}

// The three kernels written plainly from their formulas, for 8-bit BGRA.
Picture NaiveResize(const Picture& s, Picture d, int32_t mode)
{
    const int64_t ws = s.width, hs = s.height, wd = d.width, hd = d.height;
    auto at = [&](int64_t x, int64_t y, int c) {
        return int64_t{s.At(static_cast<int32_t>(x), static_cast<int32_t>(y))[c]};
    };
    for (int64_t j = 0; j < hd; ++j)
        for (int64_t i = 0; i < wd; ++i)
            for (int c = 0; c < 3; ++c) {
                int64_t v = 0;
                if (mode == 0) {
                    // Bilinear steps through the source in 1/1024ths of a pixel, with the step
                    // truncated: shrinking 7 columns to 3 gives a step of 7 x 1024 / 3 = 2389, so
                    // column 2 sits at 4778, which is source column 4 with fraction 682.
                    const int64_t y = j * (hs * 1024 / hd), x = i * (ws * 1024 / wd);
                    const int64_t r = y >> 10, col = x >> 10, fy = y & 1023, fx = x & 1023;
                    // Neighbours past the last column or row fall back to the edge pixel; an
                    // enlargement reaches that case at its last pixels.
                    const int64_t right = std::min(col + 1, ws - 1), below = std::min(r + 1, hs - 1);
                    // The four weights sum to 2^20. The lower and upper pairs are each shifted
                    // down separately, so the result can be one below what a single shift of the
                    // whole sum would give.
                    v = ((at(right, below, c) * fx * fy + at(col, below, c) * (1024 - fx) * fy) >> 20) +
                        ((at(col, r, c) * (1024 - fx) * (1024 - fy) + at(right, r, c) * fx * (1024 - fy)) >>
                         20);
                } else if (mode == 1) {
                    // Bicubic maps the end pixels onto the end pixels, taking the whole part and
                    // the 1/64 fraction from the same product: stretching 5 columns to 11, column
                    // 3 gives 3 x 4 / 10 = 1 and (3 x 4 x 64 / 10) % 64 = 12. Because it divides
                    // by wd - 1 and hd - 1, both must be at least 2, and the filter refuses
                    // smaller sizes in this mode.
                    const int64_t x = i * (ws - 1) / (wd - 1), px = (i * (ws - 1) * 64 / (wd - 1)) % 64;
                    const int64_t y = j * (hs - 1) / (hd - 1), py = (j * (hs - 1) * 64 / (hd - 1)) % 64;
                    int64_t sum = 0;
                    // The 4 x 4 neighbourhood runs from one pixel before the position to two after
                    // it, with indices clamped to the picture; the fraction's row of kCubicTable
                    // weights both the columns and the rows.
                    for (int a = 0; a < 4; ++a) {
                        int64_t column = 0;
                        for (int b = 0; b < 4; ++b)
                            column += kCubicTable[py][b] * at(std::clamp<int64_t>(x - 1 + a, 0, ws - 1),
                                                              std::clamp<int64_t>(y - 1 + b, 0, hs - 1), c);
                        sum += kCubicTable[px][a] * column;
                    }
                    // Adding half of 2^20 rounds to the nearest level before the shift.
                    v = std::clamp<int64_t>((sum + 0x80000) >> 20, 0, 255);
                } else {
                    // Area average takes the source columns and rows between one destination
                    // pixel's start and the next one's; the last column and row take ws / wd and
                    // hs / hd instead. Halving 4 columns gives a step of 2048, so column 1 starts
                    // at source column 2 and averages 2 columns. This mode is only used on
                    // shrinks.
                    const int64_t xstep = ws * 1024 / wd, ystep = hs * 1024 / hd;
                    const int64_t y0 = (j * ystep) >> 10;
                    const int64_t rows = j + 1 == hd ? hs / hd : ((j * ystep + ystep) >> 10) - y0;
                    const int64_t x0 = i == 0 ? 0 : ((i - 1) * xstep + xstep) >> 10;
                    const int64_t cols = i + 1 == wd ? ws / wd : ((i * xstep + xstep) >> 10) - x0;
                    int64_t sum = 0;
                    for (int64_t b = 0; b < rows; ++b)
                        for (int64_t a = 0; a < cols; ++a)
                            sum += at(x0 + a, y0 + b, c);
                    v = sum / (rows * cols);
                }
                // Only bytes 0 to 2 are written; byte 3 keeps whatever d held when it came in.
                d.At(static_cast<int32_t>(i), static_cast<int32_t>(j))[c] = static_cast<uint8_t>(v);
            }
    return d;
}

TEST(Resize, AreaAverageHalvesTheFourByFourExample)
{
    // Each 2 x 2 quarter holds a single level, so its average is exactly that level.
    const uint8_t rows[4][4] = {{0, 0, 4, 4}, {0, 0, 4, 4}, {8, 8, 12, 12}, {8, 8, 12, 12}};
    Picture src(4, 4, 1, 1), dst(2, 2, 1, 1);
    for (int32_t y = 0; y < 4; ++y)
        std::memcpy(src.At(0, y), rows[y], 4);
    ASSERT_EQ(Resize(src, dst, 2), UCF_OK);
    EXPECT_EQ(dst.At(0, 0)[0], 0);
    EXPECT_EQ(dst.At(1, 0)[0], 4);
    EXPECT_EQ(dst.At(0, 1)[0], 8);
    EXPECT_EQ(dst.At(1, 1)[0], 12);
}

TEST(Resize, EveryModeMatchesItsFormulaAndKeepsAlpha)
{
    // Shrinks, a same-size case, enlargements, a 1 x 1 source and very unequal aspect ratios, each
    // run in all three modes.
    const int32_t sizes[][4] = {{7, 5, 3, 2}, {9, 9, 9, 9},   {5, 3, 11, 8}, {1, 1, 4, 3},
                                {2, 1, 5, 2}, {13, 17, 6, 5}, {40, 3, 7, 3}, {3, 40, 2, 9}};
    uint32_t seed = 10;
    for (const auto& z : sizes)
        for (int32_t mode : {0, 1, 2}) {
            Picture src(z[0], z[1]);
            src.Randomise(seed++);
            Picture dst(z[2], z[3]);
            dst.Randomise(seed++);
            const Picture before = dst;
            // A picture larger in either direction counts as enlarging, even when the other
            // direction shrinks.
            const bool enlarges = z[2] > z[0] || z[3] > z[1];
            if (mode == 2 && enlarges) {
                EXPECT_EQ(Resize(src, dst, mode), UCF_ERR_UNSUPPORTED);
                EXPECT_TRUE(dst.SameRows(before)) << "nothing written";
                continue;
            }
            ASSERT_EQ(Resize(src, dst, mode), UCF_OK) << z[0] << "x" << z[1] << " mode " << mode;
            // The expected picture starts from the destination's earlier contents, so the filter
            // must have left alpha as it was.
            const Picture expected = NaiveResize(src, before, mode);
            EXPECT_TRUE(dst.SameRows(expected))
                << z[0] << "x" << z[1] << " -> " << z[2] << "x" << z[3] << " mode " << mode;
        }
}

TEST(Resize, SameSizeBilinearCopiesAndBicubicHitsTheEndsExactly)
{
    Picture src(6, 4);
    src.Randomise(5);
    Picture same(6, 4);
    // At equal sizes the bilinear step is exactly 1024 and every fraction is 0, so each colour
    // byte is copied unchanged.
    ASSERT_EQ(Resize(src, same, 0), UCF_OK);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(0, std::memcmp(same.At(x, y), src.At(x, y), 3));
    Picture big(17, 11);
    ASSERT_EQ(Resize(src, big, 1), UCF_OK);
    // Going from 6 x 4 to 17 x 11, bicubic puts column 16 at 16 x 5 / 16 = 5 and row 10 at 10 x 3
    // / 10 = 3, both with fraction 0, so each corner copies a source corner.
    const int32_t corners[][4] = {{0, 0, 0, 0}, {16, 0, 5, 0}, {0, 10, 0, 3}, {16, 10, 5, 3}};
    for (const auto& c : corners)
        EXPECT_EQ(0, std::memcmp(big.At(c[0], c[1]), src.At(c[2], c[3]), 3)) << c[0] << "," << c[1];
}

// 8001 columns: i * (width - 1) * 64 passes 2^31 long before the last column.
TEST(Resize, WideBicubicComputesItsColumnsIn64Bits)
{
    // One 16-bit sample per pixel; x times 8 reaches at most 64000, which still fits in 16 bits.
    Picture src(8001, 2, 32, 2);
    for (int32_t x = 0; x < 8001; ++x)
        for (int32_t y = 0; y < 2; ++y) {
            const uint16_t v = static_cast<uint16_t>(x * 8);
            std::memcpy(src.At(x, y), &v, 2);
        }
    Picture dst(8001, 2, 32, 2);
    // At the same width, bicubic's fraction (i x 8000 x 64 / 8000) % 64 is 0, so every column
    // copies its source column.
    ASSERT_EQ(Resize(src, dst, 1), UCF_OK);
    for (int32_t x : {0, 1, 4000, 7999, 8000}) {
        uint16_t v;
        std::memcpy(&v, dst.At(x, 1), 2);
        EXPECT_EQ(v, x * 8) << x;
    }
    Picture narrow(4000, 2, 32, 2);
    // The step is 8001 x 1024 / 4000 = 2048, so column 3999 sits at 8189952, which is source
    // column 7998 with fraction 0, expecting 63984.
    ASSERT_EQ(Resize(src, narrow, 0), UCF_OK);
    uint16_t last;
    std::memcpy(&last, narrow.At(3999, 0), 2);
    EXPECT_EQ(last,
              (3999 * (8001 * 1024 / 4000) >> 10) * 8 + 8 * ((3999 * (8001 * 1024 / 4000)) & 1023) / 1024);
}

// Bilinear on four-byte pixels, written plainly; colour bytes are those other
// than alpha, which keeps the destination's value.
Picture NaiveBilinear4(const Picture& s, Picture d, int32_t alpha)
{
    const int64_t ws = s.width, hs = s.height, wd = d.width, hd = d.height;
    const int64_t xstep = ws * 1024 / wd, ystep = hs * 1024 / hd;
    for (int64_t j = 0; j < hd; ++j)
        for (int64_t i = 0; i < wd; ++i) {
            const int64_t y = j * ystep, x = i * xstep;
            // Uses the same step and fraction as mode 0 of NaiveResize, and also holds the integer
            // position to the last row and column.
            const int64_t r = std::min(y >> 10, hs - 1), col = std::min(x >> 10, ws - 1);
            const int64_t fy = y & 1023, fx = x & 1023;
            const int64_t right = std::min(col + 1, ws - 1), below = std::min(r + 1, hs - 1);
            auto at = [&](int64_t cx, int64_t cy, int c) {
                return int64_t{s.At(static_cast<int32_t>(cx), static_cast<int32_t>(cy))[c]};
            };
            for (int c = 0; c < 4; ++c) {
                // The caller names the alpha byte, 0 for format 16 and 3 otherwise; that byte
                // keeps d's earlier value.
                if (c == alpha)
                    continue;
                const int64_t v =
                    ((at(right, below, c) * fx * fy + at(col, below, c) * (1024 - fx) * fy) >> 20) +
                    ((at(col, r, c) * (1024 - fx) * (1024 - fy) + at(right, r, c) * fx * (1024 - fy)) >> 20);
                d.At(static_cast<int32_t>(i), static_cast<int32_t>(j))[c] = static_cast<uint8_t>(v);
            }
        }
    return d;
}

// Widths and scales on both sides of any vector block or source window: rows
// narrower than a block, shrinks by up to twenty, enlargements, padded rows,
// and alpha first or last.
TEST(Resize, BilinearFourBytePixelsMatchTheFormulaAtEveryScale)
{
    struct Case
    {
        int32_t sw, sh, dw, dh, format, padding;
    };
    const Case cases[] = {
        {526, 37, 262, 18, 8, 0},  {526, 37, 262, 18, 16, 12}, {300, 9, 299, 5, 8, 4},
        {64, 4, 64, 4, 8, 0},      {33, 3, 200, 7, 8, 0},      {1000, 5, 180, 3, 8, 0},
        {1000, 4, 170, 3, 16, 0},  {2000, 3, 97, 2, 8, 0},     {47, 6, 31, 4, 8, 0},
        {31, 5, 40, 3, 16, 8},     {257, 3, 129, 2, 8, 0},     {4209, 3, 2097, 2, 8, 0},
        {4209, 7, 2097, 3, 16, 4}, {90, 2, 1, 1, 8, 0},        {128, 2, 16, 3, 8, 0},
    };
    uint32_t seed = 40;
    for (const Case& c : cases) {
        Picture src(c.sw, c.sh, c.format, 4, c.padding);
        src.Randomise(seed++);
        Picture dst(c.dw, c.dh, c.format, 4, c.padding);
        dst.Randomise(seed++);
        // The expected picture is taken from dst before the run overwrites it.
        const Picture expected = NaiveBilinear4(src, dst, c.format == 16 ? 0 : 3);
        ASSERT_EQ(Resize(src, dst, 0), UCF_OK);
        EXPECT_TRUE(dst.SameRows(expected))
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " format " << c.format;
    }
}

// Sixteen-bit samples, each stored in either byte order, through the same
// bilinear formula: grey and three-sample colour, shrunk and enlarged.
TEST(Resize, BilinearSixteenBitSamplesMatchTheFormulaInBothByteOrders)
{
    struct Case
    {
        int32_t sw, sh, dw, dh, format, bytesPerPixel;
    };
    const Case cases[] = {
        {37, 11, 13, 5, 32, 2}, {9, 4, 23, 9, 32, 2}, {41, 7, 17, 4, 64, 6}, {6, 5, 19, 11, 64, 6}};
    uint32_t seed = 70;
    for (const Case& c : cases)
        for (const int32_t swapped : {0, 1}) {
            const std::string name = std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " +
                                     std::to_string(c.dw) + "x" + std::to_string(c.dh) + " format " +
                                     std::to_string(c.format) + (swapped ? " swapped" : "");
            Picture src(c.sw, c.sh, c.format, c.bytesPerPixel, 2);
            src.Randomise(seed++);
            Picture dst(c.dw, c.dh, c.format, c.bytesPerPixel, 2);
            ImageDescriptor s = src.Describe(), d = dst.Describe();
            // Source and destination share one byte order, so a swapped run reads and writes its
            // samples the same way.
            s.byteSwap16 = d.byteSwap16 = swapped;
            const int32_t block[2] = {0, 0};
            // The facade is built on the edited descriptors so that the swap flag reaches the
            // filter.
            UtilFilter filter(&s, &d, UCF_ID_RESIZE, sizeof(block), block);
            ASSERT_EQ(filter.GetLastResult(), UCF_OK) << name;
            ASSERT_EQ(filter.Execute(nullptr, 3, 0), UCF_OK) << name;

            const auto sample = [swapped](const uint8_t* p) {
                // When swapped the high byte comes first; otherwise the low byte does.
                return swapped ? int64_t{p[0]} << 8 | p[1] : int64_t{p[1]} << 8 | p[0];
            };
            const int64_t xstep = int64_t{c.sw} * 1024 / c.dw, ystep = int64_t{c.sh} * 1024 / c.dh;
            for (int32_t j = 0; j < c.dh; ++j)
                for (int32_t i = 0; i < c.dw; ++i) {
                    const int64_t y = j * ystep, x = i * xstep;
                    const int32_t r = static_cast<int32_t>(std::min<int64_t>(y >> 10, c.sh - 1));
                    const int32_t col = static_cast<int32_t>(std::min<int64_t>(x >> 10, c.sw - 1));
                    const int64_t fy = y & 1023, fx = x & 1023;
                    const int32_t right = std::min(col + 1, c.sw - 1), below = std::min(r + 1, c.sh - 1);
                    // A 2-byte pixel holds one sample and a 6-byte pixel holds three.
                    for (int32_t k = 0; k < c.bytesPerPixel / 2; ++k) {
                        const auto at = [&](int32_t cx, int32_t cy) {
                            return sample(src.At(cx, cy) + 2 * k);
                        };
                        // A 16-bit sample times 2^20 goes past 32 bits, so these terms need 64
                        // bits.
                        const int64_t v =
                            ((at(right, below) * fx * fy + at(col, below) * (1024 - fx) * fy) >> 20) +
                            ((at(col, r) * (1024 - fx) * (1024 - fy) + at(right, r) * fx * (1024 - fy)) >>
                             20);
                        ASSERT_EQ(sample(dst.At(i, j) + 2 * k), v)
                            << name << " at " << i << "," << j << " sample " << k;
                    }
                }
        }
}

TEST(Resize, DegenerateSizesAreRefused)
{
    struct Case
    {
        int32_t sw, sh, dw, dh, mode, expected;
    };
    // A zero in any size fails in every mode, and bicubic also fails for a destination 1 wide or 1
    // high. Bilinear and area average may shrink to 1 x 1, bicubic may enlarge from 1 x 1, and
    // mode 3 is unknown.
    const Case cases[] = {
        {0, 4, 2, 2, 0, UCF_ERR_GEOMETRY}, {4, 0, 2, 2, 1, UCF_ERR_GEOMETRY},
        {4, 4, 0, 2, 2, UCF_ERR_GEOMETRY}, {4, 4, 2, 0, 0, UCF_ERR_GEOMETRY},
        {4, 4, 1, 3, 1, UCF_ERR_GEOMETRY}, {4, 4, 3, 1, 1, UCF_ERR_GEOMETRY},
        {4, 4, 1, 1, 0, UCF_OK},           {4, 4, 1, 1, 2, UCF_OK},
        {1, 1, 2, 2, 1, UCF_OK},           {3, 1, 5, 2, 1, UCF_OK},
        {2, 2, 7, 7, 1, UCF_OK},           {4, 4, 2, 2, 3, UCF_ERR_BADPARAM},
    };
    for (const Case& c : cases) {
        Picture src(c.sw, c.sh), dst(c.dw, c.dh);
        src.Randomise(7);
        EXPECT_EQ(Resize(src, dst, c.mode), c.expected)
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " mode " << c.mode;
    }
    Picture src(4, 4), dst(2, 2);
    // A four-byte block holds only the mode word, and the filter refuses it as a bad parameter.
    const int32_t shortBlock = 0;
    EXPECT_EQ(RunFilter(UCF_ID_RESIZE, src, &dst, &shortBlock, 4), UCF_ERR_BADPARAM);
}

} // namespace
