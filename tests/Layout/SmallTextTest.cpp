// Small text on a page shown whole: drawn at a fifth of its size, a 9-point
// 「夏の思い出」 is the same text drawn at full size and averaged down, so that
// thin strokes (出's middle bar) stay as fainter lines instead of falling
// between two samples.
#include "Layout/StringItem.h"
#include "Layout/support/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace layouttest;

namespace {

constexpr int kFactor = 5; // the page's scale 1 / kFactor
constexpr COLORREF kInk = 0x000000;
constexpr COLORREF kGround = 0xFFFFFF;

struct Agreement
{
    double mean = 0.0; // of the absolute differences over the pixels either side inks
    int max = 0;
    long inked = 0;
};

// The full-size drawing averaged over kFactor x kFactor blocks, the blocks
// moved by (dx, dy) full-size pixels, against the reduced one, channel by
// channel.
Agreement CompareShifted(const CImage& full, const CImage& reduced, int dx, int dy)
{
    Agreement a;
    long sum = 0;
    const auto fullAt = [&full](int x, int y, int shift) {
        if (x < 0 || y < 0 || x >= full.GetWidth() || y >= full.GetHeight())
            return 255;
        return int((RgbAt(full, x, y) >> shift) & 0xFF);
    };
    for (int y = 0; y < reduced.GetHeight(); ++y)
        for (int x = 0; x < reduced.GetWidth(); ++x) {
            const std::uint32_t shown = RgbAt(reduced, x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                int block = 0;
                for (int by = 0; by < kFactor; ++by)
                    for (int bx = 0; bx < kFactor; ++bx)
                        block += fullAt(x * kFactor + bx + dx, y * kFactor + by + dy, shift);
                const int averaged = (block + kFactor * kFactor / 2) / (kFactor * kFactor);
                const int value = int((shown >> shift) & 0xFF);
                if (averaged == 255 && value == 255)
                    continue;
                sum += std::abs(averaged - value);
                a.max = std::max(a.max, std::abs(averaged - value));
                ++a.inked;
            }
        }
    if (a.inked > 0)
        a.mean = double(sum) / double(a.inked);
    return a;
}

// The best agreement over block grids moved by up to two full-size pixels:
// the reduced line's box is rounded to whole pixels, which moves the text by
// a fraction of a reduced pixel.
Agreement Compare(const CImage& full, const CImage& reduced)
{
    Agreement best = CompareShifted(full, reduced, 0, 0);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Agreement a = CompareShifted(full, reduced, dx, dy);
            if (a.mean < best.mean)
                best = a;
        }
    return best;
}

TEST(SmallTextTest, TextOnAPageShownWholeIsTheFullSizeTextAveraged)
{
    EnsureGuiApplication();
    // A rectangle the text is worked at its own size in, so that at scale 1
    // each of its pixels is one drawn pixel.
    const RECT rect{0, 0, 400, 200};
    CStringItem item;
    item.SetRect(rect);
    item.SetText("夏の思い出");
    LOGFONT font;
    font.lfHeight = -12; // 9 points
    font.lfWeight = 400;
    font.lfCharSet = 128;
    font.lfFaceName = "IPAゴシック";
    item.SetLogFont(&font);
    item.SetTextColor(kInk);
    item.SetDrawSuppressed(false);

    CImage full;
    ASSERT_TRUE(full.Create(rect.right, rect.bottom));
    full.FillRectLTRB(0, 0, rect.right, rect.bottom, kGround);
    ASSERT_TRUE(item.Draw(&full, 1.0f, nullptr, false));
    CImage reduced;
    ASSERT_TRUE(reduced.Create(rect.right / kFactor, rect.bottom / kFactor));
    reduced.FillRectLTRB(0, 0, reduced.GetWidth(), reduced.GetHeight(), kGround);
    ASSERT_TRUE(item.Draw(&reduced, 1.0f / kFactor, nullptr, false));

    const Agreement a = Compare(full, reduced);
    std::printf("reduced text against the averaged full-size text: mean %.1f, max %d over %ld samples\n", a.mean,
                a.max, a.inked);
    ASSERT_GT(a.inked, 200);
    // What is left is the averaging's own rounding of where each reduced
    // pixel's box starts; a sampled drawing, whose pixels are ink or ground,
    // misses the averaged greys by about a third of the range.
    EXPECT_LE(a.mean, 16.0);
}

} // namespace
