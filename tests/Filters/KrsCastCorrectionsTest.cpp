// The five cast corrections of the automatic photo correction, each switched
// on alone and in pairs, against curves and pixels worked out here from the
// published rules: the integer curve fit, the offsets of each correction,
// and the weights of the per-pixel step. Only the base curves, the scene
// values and the targets are read back from the result.
#include "KrsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace krs;

// The integer curve fit and its evaluation, as written down for the filter.
class FittedCurve
{
public:
    FittedCurve(std::vector<int64_t> x, const std::vector<int64_t>& y) : m_x(std::move(x))
    {
        const std::size_t n = m_x.size();
        for (int64_t v : y)
            m_y.push_back(v * 1000000);
        std::vector<int64_t> h(n), s(n), q(n);
        m_m.assign(n, 0);
        for (std::size_t i = 0; i + 1 < n; ++i)
            h[i] = m_x[i + 1] - m_x[i];
        for (std::size_t i = 1; i < n; ++i)
            s[i] = (m_y[i] - m_y[i - 1]) / h[i - 1];
        for (std::size_t i = 1; i + 1 < n; ++i) {
            m_m[i] = s[i + 1] - s[i];
            q[i] = 2 * (m_x[i + 1] - m_x[i - 1]);
        }
        for (std::size_t i = n - 2; i >= 1; --i)
            m_m[i] = (m_m[i] - h[i] * m_m[i + 1]) / q[i];
    }

    int64_t At(int64_t x) const
    {
        std::size_t lo = 0, hi = m_x.size() - 1;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (m_x[mid] < x)
                lo = mid + 1;
            else
                hi = mid;
        }
        const std::size_t j = lo == 0 ? 0 : lo - 1;
        const int64_t H = m_x[j + 1] - m_x[j], t = x - m_x[j];
        const int64_t a = (m_m[j + 1] - m_m[j]) * t / H;
        const int64_t v =
            ((a + 3 * m_m[j]) * t + (m_y[j + 1] - m_y[j]) / H - (m_m[j + 1] + 2 * m_m[j]) * H) * t + m_y[j];
        return v / 1000000;
    }

private:
    std::vector<int64_t> m_x, m_y, m_m;
};

using Curve = std::array<int32_t, 256>;

Curve CurveAt(const std::vector<uint8_t>& result, int32_t offset)
{
    Curve c{};
    for (int32_t v = 0; v < 256; ++v)
        c[v] = result[offset + v];
    return c;
}

// Through (0, 0), (p, p + o), (255, 255) applied to the base curve, clamped.
Curve Bent(const Curve& base, int64_t p, int64_t o)
{
    const FittedCurve fit({0, p, 255}, {0, p + o, 255});
    Curve c{};
    for (int32_t v = 0; v < 256; ++v)
        c[v] = static_cast<int32_t>(std::clamp<int64_t>(fit.At(base[v]), 0, 255));
    return c;
}

int32_t Saturation(int32_t r, int32_t g, int32_t b)
{
    const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == mn)
        return 0;
    return (mx - mn) * 256 / (mx + mn >= 256 ? 510 - (mx + mn) : mx + mn);
}

struct Outcome
{
    std::vector<uint8_t> result;
    Picture picture;
};

// A picture of every kind of colour: greens, blues, reds, pale and grey ones.
Picture Colours()
{
    Picture p = PhotoLike(64, 48);
    std::mt19937 rng(77);
    for (int32_t y = 0; y < 48; y += 3)
        for (int32_t x = 0; x < 64; ++x) {
            uint8_t* px = p.At(x, y);
            const int32_t grey = static_cast<int32_t>(rng() % 256);
            for (int32_t c = 0; c < 3; ++c)
                px[c] = static_cast<uint8_t>(
                    std::clamp<int32_t>(grey + static_cast<int32_t>(rng() % 40) - 20, 0, 255));
        }
    return p;
}

// Applies the picture's analysis with the cast corrections' switch words
// set, the presets left as the result holds them and the second adjustment
// and the sharpening off, so that the cast corrections alone act.
Outcome Apply(Picture& source, const std::vector<uint8_t>& analysed, const int32_t (&casts)[5], int32_t lines)
{
    std::vector<uint8_t> result = analysed;
    Write32(result.data(), kSwitches + 4 * 1, 255);
    Write32(result.data(), kSwitches + 4 * 7, 0);
    Write32(result.data(), kSwitches + 4 * 8, 0);
    for (int32_t i = 0; i < 5; ++i)
        Write32(result.data(), kSwitches + 4 * (10 + i), casts[i]);
    Outcome out{{}, Picture(source.width, source.height)};
    out.picture.Fill(0x5A);
    Krs krs(source, &out.picture);
    EXPECT_EQ(krs.Store(result), UCF_OK);
    EXPECT_EQ(krs.facade->Execute(nullptr, 2, lines), UCF_OK);
    EXPECT_EQ(krs.Result(&out.result), UCF_OK);
    return out;
}

// The curves of each correction worked out from the result's base curves,
// scene values and targets.
std::array<std::array<Curve, 4>, 5> ExpectedCurves(const std::vector<uint8_t>& r, const int32_t (&casts)[5])
{
    const uint8_t* bytes = r.data();
    auto target = [&](int32_t i) { return int64_t{Read32(bytes, kTargets + 4 * i)}; };
    auto scene = [&](int32_t i) { return Read32(bytes, kScene + 4 * i); };
    const int64_t strength = std::clamp(Read32(bytes, kSwitches + 4 * 2), -1000, 1000);
    std::array<Curve, 4> base;
    for (int32_t k = 0; k < 4; ++k)
        base[k] = CurveAt(r, kBaseCurves + 256 * k);
    constexpr int64_t kPoint[5] = {64, 192, 192, 128, 192};
    constexpr int64_t kDivisor[3] = {8, 8, 6};
    constexpr int64_t kRed[4] = {0, 16, -8, -8};
    std::array<std::array<Curve, 4>, 5> curves{};
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t k = 0; k < 4; ++k) {
            int64_t o = 0;
            if (i < 3) {
                // Only switch values 2 and 4 move the first three (word 1 is 255 here).
                if (casts[i] == 2 || casts[i] == 4) {
                    const int32_t level = std::clamp(scene(31 + 4 * i + k), 0, 255);
                    o = ((target(7 + 4 * i + k) - base[k][level]) / kDivisor[i] * strength) / 5;
                }
            } else {
                o = i == 3 ? kRed[k] : target(23 + k);
            }
            curves[i][k] = Bent(base[k], kPoint[i], o);
        }
    return curves;
}

// The per-pixel step on one pixel (blue, green, red).
std::array<int32_t, 3> Corrected(const uint8_t* px, const std::array<Curve, 4>& base,
                                 const std::array<std::array<Curve, 4>, 5>& curves, const int32_t (&casts)[5])
{
    const int32_t in[3] = {px[2], px[1], px[0]};
    const int32_t b0[3] = {base[1][in[0]], base[2][in[1]], base[3][in[2]]};
    const int32_t r = b0[0], g = b0[1], b = b0[2];
    int64_t sum[3] = {};
    int32_t active = 0;
    for (int32_t i = 0; i < 5; ++i) {
        if (casts[i] == 0)
            continue;
        ++active;
        int64_t out[3] = {b0[0], b0[1], b0[2]};
        auto alt = [&](int32_t c) { return int64_t{curves[i][1 + c][in[c]]}; };
        auto mixed = [&](int64_t w) {
            for (int32_t c = 0; c < 3; ++c)
                out[c] = (alt(c) * w + b0[c] * (256 - w)) >> 8;
        };
        if (i == 0 || i == 1 || (i == 3 && (casts[3] == 2 || casts[3] == 4))) {
            int64_t w = i == 0 ? 2 * g - b - r : (i == 1 ? 2 * b - g - r : 0);
            if (i == 3)
                w = casts[3] == 4 ? r : (r == 0 ? 0 : 2 * r - b - g);
            if (w >= 1)
                mixed(std::min<int64_t>(w, 256));
        } else if (i == 2) {
            const int64_t w = 2 * r - b - g;
            if (w >= 1 && w <= 255) {
                const int64_t u = std::abs(128 - w);
                for (int32_t c = 0; c < 3; ++c)
                    out[c] = (alt(c) * (128 - u) + b0[c] * u) >> 7;
            }
        } else if (i == 4) {
            const int64_t w = Saturation(r, g, b) + 256 - (r + g + b) / 3;
            if (w < 256)
                for (int32_t c = 0; c < 3; ++c)
                    out[c] = (alt(c) * (256 - w) + b0[c] * w) >> 8;
        }
        for (int32_t c = 0; c < 3; ++c)
            sum[c] += out[c];
    }
    std::array<int32_t, 3> v{b0[0], b0[1], b0[2]};
    if (active > 0)
        for (int32_t c = 0; c < 3; ++c)
            v[c] = static_cast<int32_t>(std::clamp<int64_t>(sum[c] / active, 0, 255));
    return v;
}

// The analysis pass's result, which every correction run starts from.
void Analyse(Picture& source, std::vector<uint8_t>& analysed)
{
    Krs krs(source);
    ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
    ASSERT_EQ(krs.Result(&analysed), UCF_OK);
}

TEST(KrsCastCorrections, EachAloneAndInPairsGivesTheCurvesAndPixelsOfItsRules)
{
    Picture source = Colours();
    std::vector<uint8_t> analysed;
    ASSERT_NO_FATAL_FAILURE(Analyse(source, analysed));
    // Each correction's switch value: the first three take their offsets
    // from the scene (2), the fourth weighs by red (4) or by redness (2).
    const int32_t on[5] = {2, 2, 2, 4, 1};
    std::vector<std::vector<int32_t>> sets = {{}};
    for (int32_t i = 0; i < 5; ++i) {
        sets.push_back({i});
        for (int32_t j = i + 1; j < 5; ++j)
            sets.push_back({i, j});
    }
    int32_t changedByFifth = 0;
    for (const std::vector<int32_t>& set : sets)
        for (int32_t redness : {4, 2}) {
            if (redness == 2 && std::find(set.begin(), set.end(), 3) == set.end())
                continue;
            int32_t casts[5] = {};
            std::string name = "corrections";
            for (int32_t i : set) {
                casts[i] = i == 3 ? redness : on[i];
                name += " " + std::to_string(i + 1) + "=" + std::to_string(casts[i]);
            }
            SCOPED_TRACE(name);
            const Outcome out = Apply(source, analysed, casts, 0);
            ASSERT_EQ(out.result.size(), static_cast<size_t>(kResultBytes));
            const auto curves = ExpectedCurves(out.result, casts);
            for (int32_t i : set)
                for (int32_t k = i == 3 ? 1 : 0; k < 4; ++k) {
                    const Curve written = CurveAt(out.result, kAlternativeCurves + 1024 * i + 256 * k);
                    ASSERT_EQ(written, curves[i][k]) << "correction " << i + 1 << " curve " << k;
                }
            std::array<Curve, 4> base;
            for (int32_t k = 0; k < 4; ++k)
                base[k] = CurveAt(out.result, kBaseCurves + 256 * k);
            for (int32_t y = 0; y < source.height; ++y)
                for (int32_t x = 0; x < source.width; ++x) {
                    const auto expected = Corrected(source.At(x, y), base, curves, casts);
                    const uint8_t* got = out.picture.At(x, y);
                    ASSERT_EQ((std::array<int32_t, 3>{got[2], got[1], got[0]}), expected) << x << "," << y;
                    if (set.size() == 1 && set[0] == 4) {
                        const int32_t plain[5] = {};
                        changedByFifth += expected != Corrected(source.At(x, y), base, curves, plain);
                    }
                }
        }
    // The picture gives the fifth correction pixels to act on.
    EXPECT_GT(changedByFifth, 100);
}

// The fifth correction in strips of every size gives the pixels of one pass.
TEST(KrsCastCorrections, TheFifthInStripsGivesTheWholePassesPixels)
{
    Picture source = Colours();
    std::vector<uint8_t> analysed;
    ASSERT_NO_FATAL_FAILURE(Analyse(source, analysed));
    const int32_t casts[5] = {0, 0, 0, 0, 1};
    const Outcome whole = Apply(source, analysed, casts, 0);
    for (int32_t lines : {1, 5, 16, 47}) {
        const Outcome strips = Apply(source, analysed, casts, lines);
        EXPECT_TRUE(strips.picture.SameRows(whole.picture)) << "lines " << lines;
    }
}

} // namespace
