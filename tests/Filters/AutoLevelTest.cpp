// Automatic white level: black and white points from the histograms, the level
// tables, and results a client stores or reads.
#include "FilterTestSupport.h"
#include "Filters/FilterRegistry.h"
#include "Filters/PixelLayout.h"
#include "Filters/SimdPathSupport.h"
#include "Filters/UCF_AUTOLEVEL.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The block GetAnalysisResult fills and SetAnalysisResult reads: a size in bytes and a pointer.
// The tests expect 32 bytes, eight 32-bit words, and SetAnalysisResult refuses a size of 31 or a
// null pointer.
struct ResultBlock
{
    int64_t size = 0;
    const void* data = nullptr;
};

// The filter's parameter block: low and high percent as two doubles, 16 bytes, the size every run
// here passes.
std::array<double, 2> Percents(double low, double high)
{
    return {low, high};
}

// Red spans `lo`..`hi` along the row, green is flat, blue already spans 0..255.
Picture Ramp(int32_t lo, int32_t hi)
{
    // At x = 0 red is `lo` and at x = 255 it is `lo + 255 * (hi - lo) / 255 = hi`, so for Ramp(50,
    // 200) red runs from 50 to 200 in integer steps.
    Picture p(256, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            p.At(x, y)[2] = static_cast<uint8_t>(lo + x * (hi - lo) / 255);
            p.At(x, y)[1] = 90;
            p.At(x, y)[0] = static_cast<uint8_t>(x);
        }
    return p;
}

// Creates the filter, runs Execute with 1, which fills the analysis result, and returns it as
// words: red lo and hi in 0 and 1, green in 2 and 3, blue in 4 and 5, grey in 6 and 7.
std::array<uint32_t, 8> Analyse(Picture& p, const std::array<double, 2>& percents)
{
    ImageDescriptor s = p.Describe();
    UtilFilter filter(&s, nullptr, UCF_ID_AUTOLEVEL, 16, percents.data());
    EXPECT_EQ(filter.GetLastResult(), UCF_OK);
    EXPECT_EQ(filter.Execute(nullptr, 1, 0), UCF_OK);
    ResultBlock r;
    EXPECT_EQ(filter.GetAnalysisResult(&r), UCF_OK);
    std::array<uint32_t, 8> words{};
    EXPECT_EQ(r.size, 32);
    // The words stay zero unless the block has exactly 32 bytes and a pointer, so a wrong result
    // fails the checks that follow.
    if (r.size == 32 && r.data)
        std::memcpy(words.data(), r.data, 32);
    return words;
}

TEST(AutoLevel, ZeroPercentFindsTheDarkestAndBrightestLevels)
{
    Picture p = Ramp(50, 200);
    const auto w = Analyse(p, Percents(0, 0));
    // With no percent cut, red's points are its extremes 50 and 200. Blue already spans 0 to 255,
    // and the grey pair stays zero on a colour picture.
    EXPECT_EQ(w[0], 50u);
    EXPECT_EQ(w[1], 200u);
    EXPECT_EQ(w[2], 0u); // flat green
    EXPECT_EQ(w[3], 255u);
    EXPECT_EQ(w[4], 0u);
    EXPECT_EQ(w[5], 255u);
    EXPECT_EQ(w[6], 0u);
    EXPECT_EQ(w[7], 0u);
}

TEST(AutoLevel, AChannelIsStretchedAndFlatOrFullOnesKept)
{
    Picture p = Ramp(50, 200);
    Picture original = p;
    const auto percents = Percents(0, 0);
    ASSERT_EQ(RunFilter(UCF_ID_AUTOLEVEL, p, nullptr, percents.data(), 16), UCF_OK);
    for (int32_t x = 0; x < 256; ++x) {
        const int32_t r = original.At(x, 0)[2];
        // Red maps through (r - 50) * 255 / 150; for r = 125 that is 75 * 255 / 150 = 127. Flat
        // green, full blue and alpha in sample 3 come out unchanged.
        ASSERT_EQ(p.At(x, 0)[2], (r - 50) * 255 / 150) << x;
        ASSERT_EQ(p.At(x, 0)[1], 90);
        ASSERT_EQ(p.At(x, 0)[0], x);
        ASSERT_EQ(p.At(x, 0)[3], original.At(x, 0)[3]);
    }
    EXPECT_EQ(p.At(0, 0)[2], 0);
    EXPECT_EQ(p.At(255, 0)[2], 255);
}

TEST(AutoLevel, OnePercentOf5000PixelsNeedsMoreThan50)
{
    // 100 x 50 one-byte grey pixels, 5000 in all, so 1 % is 50 pixels and a point is reached only
    // past 50.
    Picture p(100, 50, 1, 1);
    p.Fill(200);
    // 50 pixels at 10 are not more than 1 %; the 51st, at 11, is
    for (int32_t i = 0; i < 50; ++i)
        p.At(i, 0)[0] = 10;
    // The low side: 50 pixels at 10 stay within 1 %, and the 51st, at 11, passes it, so lo is 11.
    p.At(50, 0)[0] = 11;
    for (int32_t i = 0; i < 51; ++i)
        p.At(i, 1)[0] = 250;
    // The high side: 51 pixels at 250 already pass 1 %, so hi is 250 and the pixel at 240 is not
    // reached.
    p.At(51, 1)[0] = 240;
    const auto w = Analyse(p, Percents(1, 1));
    EXPECT_EQ(w[6], 11u);
    EXPECT_EQ(w[7], 250u);
    // A grey picture leaves the colour words zero.
    EXPECT_EQ(w[0], 0u);
}

TEST(AutoLevel, FindPointsOnSixteenBitCounts)
{
    std::vector<uint64_t> h(65536, 0);
    h[1000] = 10;
    h[40000] = 10;
    uint32_t lo = 0, hi = 0;
    // FindPoints takes the histogram, its number of levels, the pixel total and the two percents.
    // With no cut the points are the first and last occupied levels.
    UCF_AUTOLEVEL::FindPoints(h.data(), 65536, 20, 0, 0, &lo, &hi);
    EXPECT_EQ(lo, 1000u);
    EXPECT_EQ(hi, 40000u);
    std::vector<uint64_t> flat(65536, 0);
    flat[7] = 20;
    // All 20 pixels on one level gives the full range 0 to 65535, as a flat 8-bit channel gives 0
    // to 255.
    UCF_AUTOLEVEL::FindPoints(flat.data(), 65536, 20, 10, 10, &lo, &hi);
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 65535u);
}

TEST(AutoLevel, SixteenBitHistogramsColourAndGrey)
{
    // Three 16-bit samples per pixel, red at byte 0, green at 2 and blue at 4, so the points run
    // up to 65535.
    Picture colour(4, 1, 64, 6);
    const uint16_t reds[4] = {1000, 2000, 3000, 40000};
    for (int32_t x = 0; x < 4; ++x) {
        std::memcpy(colour.At(x, 0), &reds[x], 2);
        const uint16_t g = 500, b = static_cast<uint16_t>(100 * x);
        std::memcpy(colour.At(x, 0) + 2, &g, 2);
        std::memcpy(colour.At(x, 0) + 4, &b, 2);
    }
    auto w = Analyse(colour, Percents(0, 0));
    EXPECT_EQ(w[0], 1000u);
    EXPECT_EQ(w[1], 40000u);
    EXPECT_EQ(w[2], 0u);
    EXPECT_EQ(w[3], 65535u);
    EXPECT_EQ(w[4], 0u);
    EXPECT_EQ(w[5], 300u);

    // Two bytes per pixel, one 16-bit grey sample.
    Picture grey(3, 1, 32, 2);
    const uint16_t greys[3] = {7, 9, 60000};
    for (int32_t x = 0; x < 3; ++x)
        std::memcpy(grey.At(x, 0), &greys[x], 2);
    w = Analyse(grey, Percents(0, 0));
    EXPECT_EQ(w[6], 7u);
    EXPECT_EQ(w[7], 60000u);
    const auto percents = Percents(0, 0);
    ASSERT_EQ(RunFilter(UCF_ID_AUTOLEVEL, grey, nullptr, percents.data(), 16), UCF_OK);
    uint16_t v[3];
    for (int32_t x = 0; x < 3; ++x)
        std::memcpy(&v[x], grey.At(x, 0), 2);
    EXPECT_EQ(v[0], 0);
    // (9 - 7) * 65535 / (60000 - 7) = 131070 / 59993 = 2, computed in 64 bits as the filter's
    // table is expected to be.
    EXPECT_EQ(v[1], static_cast<uint16_t>(int64_t{2} * 65535 / (60000 - 7)));
    EXPECT_EQ(v[2], 65535);
}

TEST(AutoLevel, StoredAndMissingResults)
{
    Picture p(4, 1);
    p.Randomise(10);
    ImageDescriptor s = p.Describe();
    const auto percents = Percents(0, 0);
    UtilFilter filter(&s, nullptr, UCF_ID_AUTOLEVEL, 16, percents.data());
    ASSERT_EQ(filter.GetLastResult(), UCF_OK);
    // nothing held: 0 and the argument left as it was
    ResultBlock untouched{-7, &p};
    EXPECT_EQ(filter.GetAnalysisResult(&untouched), UCF_OK);
    EXPECT_EQ(untouched.size, -7);
    EXPECT_EQ(untouched.data, &p);
    // Applying, and Execute with 2, are refused until a result is held.
    EXPECT_EQ(filter.BeginApply(nullptr, nullptr), UCF_ERR_NOTANALYSED);
    EXPECT_EQ(filter.Execute(nullptr, 2, 0), UCF_ERR_NOTANALYSED);

    // Red lo = hi = 100, green and blue 0 to 255, grey 0 and 0.
    const uint32_t words[8] = {100, 100, 0, 255, 0, 255, 0, 0};
    ResultBlock shortBlock{31, words};
    EXPECT_EQ(filter.SetAnalysisResult(&shortBlock), UCF_ERR_BADPARAM);
    ResultBlock noData{32, nullptr};
    EXPECT_EQ(filter.SetAnalysisResult(&noData), UCF_ERR_BADPARAM);
    ResultBlock block{32, words};
    // A stored result is returned byte for byte.
    ASSERT_EQ(filter.SetAnalysisResult(&block), UCF_OK);
    ResultBlock back;
    ASSERT_EQ(filter.GetAnalysisResult(&back), UCF_OK);
    ASSERT_EQ(back.size, 32);
    EXPECT_EQ(0, std::memcmp(back.data, words, 32));

    // red's stored lo = hi = 100: 0 below, full from 100 on; the others unchanged
    Picture q(3, 1);
    const uint8_t reds[3] = {99, 100, 101};
    for (int32_t x = 0; x < 3; ++x) {
        q.At(x, 0)[2] = reds[x];
        q.At(x, 0)[1] = static_cast<uint8_t>(x * 50);
        q.At(x, 0)[0] = static_cast<uint8_t>(x * 70);
    }
    ImageDescriptor qs = q.Describe();
    // A filter made with no parameter block applies a result set on it, without analysing.
    UtilFilter stored(&qs, nullptr, UCF_ID_AUTOLEVEL, 0, nullptr);
    ASSERT_EQ(stored.GetLastResult(), UCF_OK);
    ASSERT_EQ(stored.SetAnalysisResult(&block), UCF_OK);
    // Execute with 2 maps the picture through tables built from the stored words.
    ASSERT_EQ(stored.Execute(nullptr, 2, 0), UCF_OK);
    EXPECT_EQ(q.At(0, 0)[2], 0);
    EXPECT_EQ(q.At(1, 0)[2], 255);
    EXPECT_EQ(q.At(2, 0)[2], 255);
    // Green 2 x 50 and blue 2 x 70 keep their values under the full 0 to 255 tables.
    EXPECT_EQ(q.At(2, 0)[1], 100);
    EXPECT_EQ(q.At(2, 0)[0], 140);
}

TEST(AutoLevel, LevelTablesForHostilePoints)
{
    std::vector<uint8_t> t(256);
    // BuildLevels(lo, hi, levels, table) gives 0 below lo and 255 from lo on when lo > hi, the
    // same as lo = hi.
    UCF_AUTOLEVEL::BuildLevels(200, 100, 256, t.data()); // lo > hi
    EXPECT_EQ(t[199], 0);
    EXPECT_EQ(t[200], 255);
    // With lo past every level, every entry is 0.
    UCF_AUTOLEVEL::BuildLevels(0xFFFFFFFFu, 0xFFFFFFFFu, 256, t.data());
    EXPECT_EQ(t[255], 0);
    UCF_AUTOLEVEL::BuildLevels(0, 0xFFFFFFFFu, 256, t.data());
    EXPECT_EQ(t[255], 0); // 255 x 255 / (2^32 - 1)
    std::vector<uint16_t> w(65536);
    // With 0 to 65535 on 65536 levels the 16-bit table is the identity.
    UCF_AUTOLEVEL::BuildLevels(0, 65535, 65536, w.data());
    for (int32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(w[i], i);
}

// The 8-bit filter as its steps state it: one histogram per colour sample,
// the points and tables, each colour sample mapped through its table.
void NaiveAutoLevel(const Picture& source, Picture& expected, const std::array<double, 2>& percents)
{
    // Describe is not const, hence the cast. DecodePixelFormat gives each colour sample's byte
    // index within a pixel, and a grey picture uses only the first entry.
    ImageDescriptor d = const_cast<Picture&>(source).Describe();
    PixelLayout layout;
    ASSERT_EQ(DecodePixelFormat(&d, &layout), UCF_OK);
    const int32_t channels[3] = {layout.red, layout.green, layout.blue};
    const int32_t count = source.format == UCF_FMT_GRAY8 ? 1 : 3;
    // The pixel total FindPoints turns the percents into counts with.
    const int64_t pixels = int64_t{source.width} * source.height;
    for (int32_t k = 0; k < count; ++k) {
        uint32_t histogram[256] = {};
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; x < source.width; ++x)
                ++histogram[source.At(x, y)[channels[k]]];
        uint32_t lo = 0, hi = 0;
        UCF_AUTOLEVEL::FindPoints(histogram, 256, pixels, percents[0], percents[1], &lo, &hi);
        uint8_t table[256];
        UCF_AUTOLEVEL::BuildLevels(lo, hi, 256, table);
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; x < source.width; ++x)
                expected.At(x, y)[channels[k]] = table[source.At(x, y)[channels[k]]];
    }
}

// One run per FilterCpu::Level in kEveryLevel.
class AutoLevelPaths : public testing::TestWithParam<FilterCpu::Level>
{
};

// Widths around the vector sizes of every 8-bit layout, padded rows, in place
// and into a destination whose alpha must survive; on every vector path and
// the scalar one.
TEST_P(AutoLevelPaths, EightBitLayoutsMatchThePlainHistogramAndTables)
{
    // Skipped when the processor lacks the level; `cap` holds that level for the rest of the test.
    SKIP_UNLESS_PROCESSOR_HAS(GetParam());
    const simdtest::ScopedCap cap(GetParam());
    const struct
    {
        int32_t format, bytesPerPixel;
    } layouts[] = {{1, 1}, {2, 3}, {4, 3}, {8, 4}, {16, 4}};
    // Even, zero and uneven low and high percents.
    const std::array<double, 2> settings[] = {{0.5, 0.5}, {0, 0}, {10, 3}};
    for (const auto& layout : layouts)
        for (int32_t width : {1, 5, 21, 22, 64, 65, 100, 191, 257})
            for (int32_t padding : {0, 7})
                for (const auto& percents : settings) {
                    Picture src(width, 5, layout.format, layout.bytesPerPixel, padding);
                    // The seed is drawn from width, format and padding, so every case differs and
                    // can be repeated.
                    std::mt19937 rng(static_cast<uint32_t>(width * 31 + layout.format + padding));
                    // A narrow band, so the points fall inside it and the tables stretch.
                    for (auto& b : src.bytes)
                        b = static_cast<uint8_t>(40 + rng() % 150);
                    Picture expected = src;
                    NaiveAutoLevel(src, expected, percents);
                    const std::string name = "format " + std::to_string(layout.format) + " width " +
                                             std::to_string(width) + " padding " + std::to_string(padding) +
                                             " low " + std::to_string(percents[0]);

                    Picture inPlace = src;
                    ASSERT_EQ(RunFilter(UCF_ID_AUTOLEVEL, inPlace, nullptr, percents.data(), 16), UCF_OK);
                    EXPECT_TRUE(inPlace.SameRows(expected)) << name;

                    Picture destination(width, 5, layout.format, layout.bytesPerPixel, padding);
                    // The fill marks every byte the filter must leave, the padding among them.
                    destination.Fill(0xA5);
                    Picture wanted = destination;
                    NaiveAutoLevel(src, wanted, percents);
                    // NaiveAutoLevel maps src's samples into wanted; the rest stays 0xA5.
                    ASSERT_EQ(RunFilter(UCF_ID_AUTOLEVEL, src, &destination, percents.data(), 16), UCF_OK);
                    EXPECT_TRUE(destination.SameRows(wanted)) << name;
                    // The whole byte vectors, padding included, are compared, which SameRows alone
                    // does not show.
                    EXPECT_EQ(destination.bytes, wanted.bytes) << name << ": padding written";
                }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, AutoLevelPaths, testing::ValuesIn(simdtest::kEveryLevel),
                         simdtest::LevelParamName);

TEST(AutoLevel, BlocksAreChecked)
{
    Picture p(2, 2);
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // Each case gives a percent pair, the block size and the code expected: 0 and 100 are
    // accepted, while 15 bytes, a negative, above 100, NaN and infinity are refused.
    const struct
    {
        const char* name;
        std::array<double, 2> percents;
        int32_t size;
        int32_t expected;
    } cases[] = {
        {"fine", {0.5, 0.5}, 16, UCF_OK},
        {"ends", {0, 100}, 16, UCF_OK},
        {"short", {0.5, 0.5}, 15, UCF_ERR_BADPARAM},
        {"negative", {-0.1, 0.5}, 16, UCF_ERR_BADPARAM},
        {"above 100", {0.5, 100.5}, 16, UCF_ERR_BADPARAM},
        {"not a number", {nan, 0}, 16, UCF_ERR_BADPARAM},
        {"infinite", {0, inf}, 16, UCF_ERR_BADPARAM},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunFilter(UCF_ID_AUTOLEVEL, p, nullptr, c.percents.data(), c.size), c.expected) << c.name;
}

} // namespace
