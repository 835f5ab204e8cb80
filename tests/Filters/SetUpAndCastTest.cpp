// Filters driven as a chaining filter or a stepping client drives them: a
// strip handed over before the apply pass has begun answers the filter's
// error and leaves the pixels alone; after the set-up, a photo with a colour
// cast comes out as the filter's rules, worked out here independently, say.
#include "FilterTestSupport.h"
#include "Filters/FilterRegistry.h"
#include "Filters/KrsResult.h"
#include "Filters/UCFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace krs;

// A bluish photo: a horizontal ramp with blue lifted by `cast`, the same in
// every row, with a little noise in the rows below the first.
Picture BluishPhoto(int32_t width, int32_t height, int32_t first, int32_t cast)
{
    Picture p(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* px = p.At(x, y);
            const int32_t v = first + x;
            px[0] = static_cast<uint8_t>(std::min(v + cast, 255));
            px[1] = static_cast<uint8_t>(v);
            px[2] = static_cast<uint8_t>(v);
            px[3] = 0x5A;
        }
    return p;
}

std::vector<int32_t> MemoryColourBlock(std::array<int32_t, 9> words)
{
    std::vector<int32_t> block(13, 0);
    std::copy(words.begin(), words.end(), block.begin() + 4);
    return block;
}

TEST(FilterSetUp, AStripBeforeTheApplyPassAnswersTheFiltersErrorAndLeavesThePixels)
{
    struct Case
    {
        const char* name;
        int32_t id;
        std::vector<int32_t> block;
        int32_t expected;
    } cases[] = {
        {"memory colour", UCF_ID_NEWMEMC, MemoryColourBlock({40, 20, 0, 190, 260, 10, 100, 10, 100}),
         UCF_ERR_NOBUFFER},
        // Its steps go to the sharpener, which only the apply pass makes.
        {"automatic correction", UCF_ID_KRS, std::vector<int32_t>(14, 0), UCF_ERR_KRS},
        {"contrast curve", UCF_ID_SCONTRAST, {30, 10}, UCF_ERR_NOBUFFER},
        {"automatic levels", UCF_ID_AUTOLEVEL, {1, 1, 1, 1}, UCF_ERR_NOBUFFER},
        {"hue and saturation", UCF_ID_HUESAT, {10, 20, 30, 0}, UCF_ERR_NOBUFFER},
        {"sharpening", UCF_ID_USM, {10, 150, 2, 0}, UCF_ERR_NOBUFFER},
        // Its row width is taken when the pass begins: any strip is of another width.
        {"camera noise reduction", UCF_ID_DSCNR, {2, 0}, UCF_ERR_GEOMETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture source = BluishPhoto(40, 6, 60, 40);
        Picture destination(40, 6);
        destination.Fill(0x33);
        const Picture untouched = destination;
        ImageDescriptor s = source.Describe();
        ImageDescriptor d = destination.Describe();
        UtilFilter facade(&s, &d, c.id, static_cast<int32_t>(c.block.size() * 4), c.block.data());
        ASSERT_EQ(facade.GetLastResult(), UCF_OK);
        UCFilter* filter = facade.GetContext()->filter.get();
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->Command(10, nullptr), c.expected) << "a strip";
        EXPECT_TRUE(destination.SameRows(untouched));
    }
}

// The point filters whose rule is one line, on a photo with a cast, in place
// and into a destination.
TEST(FilterCast, PointFiltersFollowTheirRuleOnACastPhoto)
{
    using Rule = std::array<uint8_t, 4> (*)(const uint8_t* bgra);
    struct Case
    {
        const char* name;
        int32_t id;
        Rule rule;
    } cases[] = {
        {"inverse", UCF_ID_INVS,
         [](const uint8_t* p) {
             return std::array<uint8_t, 4>{static_cast<uint8_t>(~p[0]), static_cast<uint8_t>(~p[1]),
                                           static_cast<uint8_t>(~p[2]), static_cast<uint8_t>(~p[3])};
         }},
        {"monochrome", UCF_ID_MONO,
         [](const uint8_t* p) {
             const auto grey = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
             return std::array<uint8_t, 4>{grey, grey, grey, p[3]};
         }},
        {"colour management", UCF_ID_CMM,
         [](const uint8_t* p) {
             return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
         }},
    };
    for (const Case& c : cases)
        for (const bool inPlace : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (inPlace ? " in place" : " into a destination"));
            const Picture before = BluishPhoto(120, 5, 10, 45);
            Picture source = before;
            Picture destination(before.width, before.height);
            destination.Fill(0x33);
            ASSERT_EQ(RunFilter(c.id, source, inPlace ? nullptr : &destination, nullptr, 0), UCF_OK);
            const Picture& out = inPlace ? source : destination;
            if (!inPlace) {
                EXPECT_TRUE(source.SameRows(before)) << "the source is kept";
            }
            for (int32_t y = 0; y < before.height; ++y)
                for (int32_t x = 0; x < before.width; ++x) {
                    // The placeholder leaves a destination as it held; the
                    // monochrome filter never writes alpha.
                    std::array<uint8_t, 4> expected = c.rule(before.At(x, y));
                    if (c.id == UCF_ID_CMM && !inPlace)
                        expected = {0x33, 0x33, 0x33, 0x33};
                    if (c.id == UCF_ID_MONO && !inPlace)
                        expected[3] = 0x33;
                    ASSERT_EQ(0, std::memcmp(out.At(x, y), expected.data(), 4)) << x << "," << y;
                }
        }
}

// The memory-colour filter's per-pixel rule in the plainest integer terms:
// the membership tables and the hue turn.
struct MemoryColourReference
{
    int32_t hueAmount = 0;
    int32_t h1 = 0, h2 = 0, s1 = 0, s2 = 0, v1 = 0, v2 = 0;

    int32_t HueMembership(int32_t degree) const
    {
        const auto inside = [&](int32_t d) { return h1 <= h2 ? d >= h1 && d <= h2 : d >= h1 || d <= h2; };
        if (inside(degree))
            return 255;
        int32_t best = 0;
        for (int32_t j = 1; j <= 50; ++j) // j degrees outside either end of the range
            if ((degree + j) % 360 == h1 % 360 || ((degree - j) % 360 + 360) % 360 == h2 % 360)
                best = std::max(best, (50 - j) * 255 / 50);
        return best;
    }
    static int32_t RangeMembership(int32_t i, int32_t low, int32_t high)
    {
        if (i < low - 20)
            return 0;
        if (i < low)
            return (i - (low - 20)) * 255 / 20;
        if (i <= high)
            return 255;
        if (i <= high + 20)
            return ((high - i) * 255 / 20 - 1) & 0xFF;
        return 0;
    }
    // The hue in 1/255 degree after the turn, from R, G, B.
    int64_t TurnedHue(int32_t r, int32_t g, int32_t b) const
    {
        const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
        const int64_t hue = Hue(r, g, b);
        const int64_t m = int64_t{HueMembership(static_cast<int32_t>(hue / 255))} *
                          RangeMembership(mx == 0 ? 0 : d * 255 / mx * 100 / 255, s1, s2) *
                          RangeMembership(mx * 100 / 255, v1, v2);
        return (hue + hueAmount * (m / 255) / 255) % (360 * 255);
    }
    static int64_t Hue(int32_t r, int32_t g, int32_t b)
    {
        const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
        if (d == 0)
            return 0;
        int64_t h = mx == r
                        ? 60 * 255 * (g - b) / d
                        : (mx == g ? 120 * 255 + 60 * 255 * (b - r) / d : 240 * 255 + 60 * 255 * (r - g) / d);
        return h < 0 ? h + 360 * 255 : h;
    }
};

TEST(FilterCast, TheMemoryColourFilterTurnsTheCastHueByItsMembership)
{
    // Sky blues, from 200 to 250 degrees, turned 20 degrees toward violet at
    // full membership; only the hue moves.
    const MemoryColourReference reference{20, 200, 250, 10, 100, 10, 100};
    Picture p = BluishPhoto(180, 3, 20, 60);
    // A cast that is not blue for comparison: reddish pixels in the last row.
    for (int32_t x = 0; x < 180; ++x) {
        uint8_t* px = p.At(x, 2);
        std::swap(px[0], px[2]);
    }
    const Picture before = p;
    const auto block = MemoryColourBlock({20, 0, 0, 200, 250, 10, 100, 10, 100});
    ASSERT_EQ(RunFilter(UCF_ID_NEWMEMC, p, nullptr, block.data(), 52), UCF_OK);
    int32_t turned = 0;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 180; ++x) {
            const uint8_t* in = before.At(x, y);
            const uint8_t* out = p.At(x, y);
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const int64_t expected = reference.TurnedHue(in[2], in[1], in[0]);
            const int64_t got = MemoryColourReference::Hue(out[2], out[1], out[0]);
            // The back conversion rounds each channel: a degree either way.
            const int64_t apart = std::abs(expected - got);
            EXPECT_LE(std::min(apart, 360 * 255 - apart), 255);
            EXPECT_EQ(std::max({out[0], out[1], out[2]}), std::max({in[0], in[1], in[2]})) << "value kept";
            EXPECT_EQ(out[3], 0x5A);
            turned += expected != MemoryColourReference::Hue(in[2], in[1], in[0]);
        }
    EXPECT_GT(turned, 300) << "the blue rows are turned";
}

// The automatic correction's curve through three points and its evaluation,
// written out from the integer rules.
std::array<uint8_t, 256> FittedCurve(int32_t middle, int32_t bump)
{
    const int64_t x[3] = {0, middle, 255};
    const int64_t y[3] = {0, int64_t{middle + bump} * 1000000, int64_t{255} * 1000000};
    const int64_t h[2] = {x[1] - x[0], x[2] - x[1]};
    const int64_t s1 = (y[1] - y[0]) / h[0], s2 = (y[2] - y[1]) / h[1];
    int64_t m[3] = {0, s2 - s1, 0};
    m[1] = (m[1] - h[1] * m[2]) / (2 * (x[2] - x[0]));
    std::array<uint8_t, 256> curve{};
    for (int64_t v = 0; v < 256; ++v) {
        const int32_t j = v <= x[1] ? 0 : 1;
        const int64_t hh = x[j + 1] - x[j], t = v - x[j];
        const int64_t a = (m[j + 1] - m[j]) * t / hh;
        const int64_t value =
            ((a + 3 * m[j]) * t + (y[j + 1] - y[j]) / hh - (m[j + 1] + 2 * m[j]) * hh) * t + y[j];
        curve[v] = static_cast<uint8_t>(std::clamp<int64_t>(value / 1000000, 0, 255));
    }
    return curve;
}

struct Krs
{
    ImageDescriptor source;
    std::array<int32_t, 14> block{};
    std::unique_ptr<UtilFilter> facade;

    explicit Krs(Picture& p)
    {
        source = p.Describe();
        facade = std::make_unique<UtilFilter>(&source, nullptr, UCF_ID_KRS, 56, block.data());
    }
    std::vector<uint8_t> Result()
    {
        int64_t pair[2] = {};
        EXPECT_EQ(facade->GetAnalysisResult(pair), UCF_OK);
        const auto* data = reinterpret_cast<const uint8_t*>(pair[1]);
        return data ? std::vector<uint8_t>(data, data + pair[0]) : std::vector<uint8_t>{};
    }
};

// Every grey sample of this photo is bluish by 30: grey-class means R = G =
// 112, B = 142, (R + G + B) / 3 = 122. With the level step off (gain 255) a
// channel's middle bump is ((m - m_c) x 255 / 510) x (target 6) / 5, at full
// strength; the grey-balance settings 1, 3 and 5 set target 6 to 4, so four
// fifths of the half cast: R and G +4, B -8 at level 192. Setting 1 then fixes
// R and B at 4 and -2, setting 5 fixes G at 10.
TEST(FilterCast, TheAutomaticCorrectionsGreyBalanceTakesFourFifthsOfTheCast)
{
    struct Case
    {
        int32_t greyBalance;
        int32_t target;
        std::array<int32_t, 3> bumps; // R, G, B
    } cases[] = {
        {1, 4, {4, 4, -2}}, {3, 4, {4, 4, -8}}, {5, 4, {4, 10, -8}}, {2, 2, {2, 2, -4}}, {4, 6, {6, 6, -12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grey balance " << c.greyBalance);
        Picture photo = BluishPhoto(101, 12, 62, 30);
        const Picture before = photo;
        std::vector<uint8_t> result;
        {
            Krs krs(photo);
            ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
            result = krs.Result();
        }
        ASSERT_EQ(result.size(), static_cast<size_t>(kResultBytes));
        ASSERT_EQ(Read32(result.data(), kScene + 4 * 30), 122) << "grey mean";
        // No preset, no scene code; every step off but the grey balance.
        const int32_t switches[15] = {1, 255, 5, 0, 0, 0, c.greyBalance, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int32_t i = 0; i < 15; ++i)
            Write32(result.data(), kSwitches + 4 * i, switches[i]);
        Write32(result.data(), kMemorySwitch, 0);

        Krs krs(photo);
        int64_t pair[2] = {kResultBytes, static_cast<int64_t>(reinterpret_cast<intptr_t>(result.data()))};
        ASSERT_EQ(krs.facade->SetAnalysisResult(pair), UCF_OK);
        ASSERT_EQ(krs.facade->Execute(nullptr, 2, 0), UCF_OK);

        const std::vector<uint8_t> applied = krs.Result();
        ASSERT_EQ(applied.size(), static_cast<size_t>(kResultBytes));
        EXPECT_EQ(Read32(applied.data(), kTargets + 4 * 6), c.target);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(Read32(applied.data(), kFactors + 4 * (5 + k)), c.bumps[k]) << "bump " << k;

        std::array<uint8_t, 256> curves[3];
        for (int32_t k = 0; k < 3; ++k)
            curves[k] = FittedCurve(192, c.bumps[k]);
        for (int32_t y = 0; y < photo.height; ++y)
            for (int32_t x = 0; x < photo.width; ++x) {
                const uint8_t* in = before.At(x, y);
                const uint8_t* out = photo.At(x, y);
                ASSERT_EQ(out[2], curves[0][in[2]]) << "red at " << x << "," << y;
                ASSERT_EQ(out[1], curves[1][in[1]]) << "green at " << x << "," << y;
                ASSERT_EQ(out[0], curves[2][in[0]]) << "blue at " << x << "," << y;
            }
    }
}

} // namespace
