// The codec's kernel table follows the processor cap, and every table's
// lossless block turn (plain or with vectors, transposed or not) gives the
// plain code's block, mask and verdict.
#include "Jpeg/JpegKernels.h"
#include "Filters/SimdPathSupport.h"
#include "Jpeg/JpegTurnBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using FilterCpu::Level;

namespace {

// What a cap leaves: the processor's level at most, and the AVX2 table only
// with the bit instructions; the widest level has no table of its own.
Level Expected(Level cap)
{
    const Level processor = FilterCpu::ProcessorLevel();
    const Level usable = cap < processor ? cap : processor;
    if (usable >= Level::Avx2)
        return FilterCpu::ProcessorHasBitInstructions() ? Level::Avx2 : Level::Sse2;
    return usable;
}

} // namespace

class JpegKernelLevels : public testing::TestWithParam<Level>
{
};

TEST_P(JpegKernelLevels, TheTableInForceFollowsTheCap)
{
    const simdtest::ScopedCap cap(GetParam());
    EXPECT_EQ(JpegKernelsInForce().level, Expected(GetParam()));
    EXPECT_EQ(&JpegKernelsInForce(), &JpegKernelsFor(GetParam()));
    EXPECT_EQ(JpegKernelsInForce().vectorEncoding, Expected(GetParam()) == Level::Avx2);
}

TEST_P(JpegKernelLevels, BlockTurnsGiveThePlainCodesBlocks)
{
    SKIP_UNLESS_PROCESSOR_HAS(GetParam());
    const JpegKernels& kernels = JpegKernelsFor(GetParam());
    std::mt19937 random(17);
    for (int turn = 0; turn < 8; ++turn) {
        const JpegBlockTurnPattern pattern = MakeJpegBlockTurnPattern(turn & 1, turn & 2, turn & 4);
        for (int trial = 0; trial < 300; ++trial) {
            // Sparse blocks, and now and then a coefficient past what a baseline scan codes.
            short in[64] = {};
            const int count = trial % 20;
            for (int i = 0; i < count; ++i)
                in[random() % 64] = static_cast<short>(int(random() % 2047) - 1023);
            in[0] = static_cast<short>(int(random() % 4095) - 2047);
            if (trial % 7 == 0)
                in[1 + random() % 63] = trial % 2 ? 1024 : -1024;
            std::int16_t expected[64], got[64];
            std::uint64_t expectedMask = 0, gotMask = 0;
            const bool expectedFits = TurnJpegBlockPlain(in, pattern, expected, &expectedMask);
            EXPECT_EQ(kernels.turnBlock(in, pattern, got, &gotMask), expectedFits) << turn << " " << trial;
            EXPECT_EQ(gotMask, expectedMask) << turn << " " << trial;
            EXPECT_EQ(std::memcmp(got, expected, sizeof got), 0) << turn << " " << trial;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, JpegKernelLevels, testing::ValuesIn(simdtest::kEveryLevel),
                         simdtest::LevelParamName);

// The plain turn against the definition: a transposed block's (u, v) is the
// stored (v, u), and odd rows or columns change sign when flipped.
TEST(JpegBlockTurn, PlainTurnIsTheTransformOfItsBlock)
{
    short in[64];
    for (int i = 0; i < 64; ++i)
        in[i] = static_cast<short>(i + 1);
    const JpegBlockTurnPattern pattern = MakeJpegBlockTurnPattern(true, true, false);
    std::int16_t out[64];
    std::uint64_t mask = 0;
    ASSERT_TRUE(TurnJpegBlockPlain(in, pattern, out, &mask));
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u)
            EXPECT_EQ(out[v * 8 + u], (v * 8 + u == 0 ? 1
                                       : (u & 1)      ? -1
                                                      : 1) *
                                          (u * 8 + v + 1))
                << u << "," << v;
    EXPECT_EQ(mask, ~std::uint64_t{0});
}
