// The codec's kernel table follows the processor cap, and every table's
// lossless block turn (plain or with vectors, transposed or not) gives the
// plain code's block, mask and verdict.
#include "Jpeg/JpegKernels.h"
#include "Filters/SimdPathSupport.h"
#include "Jpeg/JpegMcuCoding.h"
#include "Jpeg/JpegTurnBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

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
    EXPECT_EQ(JpegKernelsInForce().encodeMcu,
              Expected(GetParam()) == Level::Avx2 ? &EncodeJpegMcuAvx2 : &EncodeJpegMcuPlain);
}

// Every level's MCU coding writes the plain code's bytes, for MCUs of every
// shape the encoder makes (odd block counts pair the last block with itself).
TEST_P(JpegKernelLevels, McuCodingGivesThePlainCodesBytes)
{
    SKIP_UNLESS_PROCESSOR_HAS(GetParam());
    const JpegKernels& kernels = JpegKernelsFor(GetParam());
    JpegQuantiser quantisers[3] = {
        MakeJpegQuantiser(JpegTables::ScaleQuantTable(JpegTables::kLuminanceBase, 75)),
        MakeJpegQuantiser(JpegTables::ScaleQuantTable(JpegTables::kChrominanceBase, 75)),
        MakeJpegQuantiser(JpegTables::ScaleQuantTable(JpegTables::kLuminanceBase, 100))};
    const auto codes = [](const JpegTables::HuffmanDefinition& d) {
        return MakeJpegHuffmanCodes(d.bits.data(), d.values);
    };
    const JpegHuffmanCodes dcL = codes(JpegTables::kDcLuminance), acL = codes(JpegTables::kAcLuminance),
                           dcC = codes(JpegTables::kDcChrominance), acC = codes(JpegTables::kAcChrominance);
    JpegMcuCoding coding;
    coding.quantisers = quantisers;
    coding.dc[0] = &dcL;
    coding.ac[0] = &acL;
    coding.dc[1] = &dcC;
    coding.ac[1] = &acC;
    std::mt19937 random(23);
    std::vector<std::int16_t> samples(10 * 64 * 2);
    for (const int count : {3, 4, 6, 10}) {
        for (int trial = 0; trial < 50; ++trial) {
            // Noise, flat blocks and everything between, at the sample range's ends too.
            const int spread = trial % 5 == 0 ? 0 : 1 << (trial % 9);
            for (std::int16_t& v : samples)
                v = static_cast<std::int16_t>(std::clamp(
                    int(random() % (2 * spread + 1)) - spread + int(trial * 37 % 256) - 128, -128, 127));
            JpegMcuBlock blocks[10];
            for (int i = 0; i < count; ++i)
                blocks[i] = {samples.data() + i * 128, 16,
                             i < count / 2   ? JpegBlockTable::Luma
                             : i < count - 1 ? JpegBlockTable::Chroma
                                             : JpegBlockTable::Plane,
                             i % 4};
            std::uint8_t expected[8192] = {}, got[8192] = {};
            JpegBitSink plainSink{0, 64, expected}, levelSink{0, 64, got};
            int plainPredictors[4] = {}, levelPredictors[4] = {};
            EncodeJpegMcuPlain(coding, blocks, count, plainSink, plainPredictors);
            kernels.encodeMcu(coding, blocks, count, levelSink, levelPredictors);
            EmitWholeBytes(plainSink);
            EmitWholeBytes(levelSink);
            PadWithOnes(plainSink);
            PadWithOnes(levelSink);
            ASSERT_EQ(levelSink.out - got, plainSink.out - expected) << count << " " << trial;
            EXPECT_EQ(std::memcmp(got, expected, std::size_t(plainSink.out - expected)), 0)
                << count << " " << trial;
            EXPECT_EQ(std::memcmp(levelPredictors, plainPredictors, sizeof plainPredictors), 0);
        }
    }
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
