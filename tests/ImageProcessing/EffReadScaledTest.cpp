// The EFF box reader decodes no larger than its box needs, yet reports and
// places the picture as the full decode did: the same picture size, scale and
// image, the mask's edge where the full decode has it, and every pixel the
// mean of the full decode over the block it was reduced from. The picture is
// photograph-like with noise and detail finer than a block, in every
// sampling: a reduced pixel taken from a neighbouring block shows, as it
// would not on a smooth picture.
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageTestSupport.h"
#include "Jpeg/support/JpegTestSupport.h"
#include "Platform/PageAllocator.h"
#include "support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using imagetest::PixelAt;

const JpegFixedClock kMorning(EffDateTime{2003, 5, 1, 9, 30, 0});

constexpr int kWidth = 403, kHeight = 301;

uint8_t MaskAt(const CImage& image, int x, int y)
{
    return static_cast<uint8_t>((PixelAt(*image.GetMask(), x, y) >> 16) & 0xFF);
}

// A photograph-like picture with seeded noise and a band of one-pixel
// checks; the mask noisy below half transparency on the left and fully
// transparent from column `edge` on, so that its placement shows.
void WritePicture(const std::string& path, int edge, int samplingMode)
{
    const std::vector<uint8_t> photo = JpegTestPhoto(kWidth, kHeight, 5);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4), plane(size_t(kWidth) * kHeight);
    std::mt19937 random(88);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t stored = size_t(kHeight - 1 - y) * kWidth + x; // bottom row first
            const int checks = y >= 100 && y < 160 ? ((x + y) % 2 ? 50 : -50) : 0;
            for (int c = 0; c < 3; ++c) {
                const int v =
                    photo[(size_t(y) * kWidth + x) * 3 + (2 - c)] + checks + int(random() % 41) - 20;
                pixels[stored * 4 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
            plane[stored] = x >= edge ? 255 : static_cast<uint8_t>(40 + random() % 71);
        }
    CEFFFile file(kMorning);
    ASSERT_EQ(file.WriteBufferEx(path, pixels.data(), plane.data(), kWidth, kHeight, samplingMode, 90), 0);
}

struct Placed
{
    CImage image;
    SIZE picture{};
    double scale = 0;
};

// The full decode, bottom row first.
struct FullDecode
{
    std::vector<uint8_t> pixels, plane;
};

void DecodeFull(const std::string& path, FullDecode& full)
{
    CEFFFile file(kMorning);
    uint8_t* pixels = nullptr;
    uint8_t* plane = nullptr;
    SIZE size{};
    ASSERT_EQ(file.ReadBuffer(path, &pixels, &plane, &size, nullptr), 0);
    ASSERT_EQ(size.cx, kWidth);
    ASSERT_EQ(size.cy, kHeight);
    full.pixels.assign(pixels, pixels + size_t(kWidth) * kHeight * 4);
    full.plane.assign(plane, plane + size_t(kWidth) * kHeight);
    PageFree(pixels);
    PageFree(plane);
}

// What the box reader gave before it decoded reduced: the full decode placed.
void PlaceFullDecode(FullDecode full, int boxWidth, int boxHeight, COLORREF background, int noEnlarge,
                     Placed& placed)
{
    PlaceScaledPicture(&placed.image, full.pixels.data(), full.plane.data(), kWidth, kHeight, boxWidth,
                       boxHeight, &placed.picture, &placed.scale, background, noEnlarge);
}

// The full decode with each pixel the mean of its block of `reduction`
// counted from the top left (cut at the right and bottom edges), placed as the
// full decode is: what the reduced decode placed must show.
void PlaceBlockMeans(const FullDecode& full, int reduction, int boxWidth, int boxHeight, COLORREF background,
                     int noEnlarge, Placed& placed)
{
    FullDecode means = full;
    for (int top = 0; top < kHeight; top += reduction)
        for (int left = 0; left < kWidth; left += reduction) {
            const int bottom = std::min(kHeight, top + reduction), right = std::min(kWidth, left + reduction);
            const auto stored = [](int x, int y) { return size_t(kHeight - 1 - y) * kWidth + x; };
            int sums[5] = {}, count = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x, ++count) {
                    for (int c = 0; c < 4; ++c)
                        sums[c] += full.pixels[stored(x, y) * 4 + c];
                    sums[4] += full.plane[stored(x, y)];
                }
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    for (int c = 0; c < 4; ++c)
                        means.pixels[stored(x, y) * 4 + c] =
                            static_cast<uint8_t>((sums[c] + count / 2) / count);
                    means.plane[stored(x, y)] = static_cast<uint8_t>((sums[4] + count / 2) / count);
                }
        }
    PlaceFullDecode(std::move(means), boxWidth, boxHeight, background, noEnlarge, placed);
}

double ChannelPsnr(const CImage& a, const CImage& b, bool mask)
{
    double sum = 0;
    size_t count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (mask) {
                const double d = double(MaskAt(a, x, y)) - MaskAt(b, x, y);
                sum += d * d;
                ++count;
                continue;
            }
            const uint32_t p = PixelAt(a, x, y), q = PixelAt(b, x, y);
            for (int shift = 0; shift < 24; shift += 8, ++count) {
                const double d = double((p >> shift) & 0xFF) - double((q >> shift) & 0xFF);
                sum += d * d;
            }
        }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
}

// The first column of a row whose mask is more than half transparent.
int MaskEdge(const CImage& image, int y)
{
    for (int x = 0; x < image.GetWidth(); ++x)
        if (MaskAt(image, x, y) > 128)
            return x;
    return -1;
}

class EffReadScaledTest : public ::testing::Test
{
protected:
    FixtureFolder folder;
};

} // namespace

TEST_F(EffReadScaledTest, ReducedDecodesArePlacedAsTheFullDecodeWasAndShowItsBlockMeans)
{
    const std::string path = folder.Path("frame.eff");
    struct Case
    {
        int boxWidth, boxHeight, noEnlarge;
        int reduction;
    };
    // Reductions 8, 4 and 2, fitted boxes of both kinds, a picture kept at its
    // size and one enlarged.
    const Case cases[] = {{50, 37, 1, 8},   {100, 80, 0, 4},  {100, 80, 1, 4},  {200, 150, 0, 2},
                          {250, 250, 0, 1}, {500, 500, 1, 1}, {800, 600, 0, 1}, {37, 23, 0, 8}};
    for (const int sampling : {0, 1, 2}) {
        WritePicture(path, 200, sampling);
        FullDecode full;
        ASSERT_NO_FATAL_FAILURE(DecodeFull(path, full));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight) + " " +
                         std::to_string(c.noEnlarge) + " sampling " + std::to_string(sampling));
            ASSERT_EQ(ReductionForBox(kWidth, kHeight, c.boxWidth, c.boxHeight, c.noEnlarge), c.reduction);
            Placed before, means;
            PlaceFullDecode(full, c.boxWidth, c.boxHeight, RGB(10, 200, 30), c.noEnlarge, before);
            ASSERT_TRUE(before.image.IsValid());
            PlaceBlockMeans(full, c.reduction, c.boxWidth, c.boxHeight, RGB(10, 200, 30), c.noEnlarge, means);

            CEFFFile file(kMorning);
            CImage image;
            SIZE picture{};
            double scale = 0;
            const SIZE maximum{kWidth, kHeight};
            ASSERT_EQ(file.ReadScaled(path, &image, c.boxWidth, c.boxHeight, &picture, &scale,
                                      RGB(10, 200, 30), c.noEnlarge, &maximum),
                      0);
            EXPECT_EQ(picture.cx, kWidth);
            EXPECT_EQ(picture.cy, kHeight);
            EXPECT_DOUBLE_EQ(scale, before.scale);
            ASSERT_EQ(image.GetWidth(), before.image.GetWidth());
            ASSERT_EQ(image.GetHeight(), before.image.GetHeight());
            ASSERT_TRUE(image.HasMask());
            // At half size the reduced transform keeps the lower half of a
            // block's frequencies where the mean of two by two pixels keeps
            // some of the upper ones too: on detail finer than two pixels the
            // two part by a little (35-38 dB here), as the decoder's own test
            // of reduced decodes allows. A pixel taken from a neighbouring
            // block costs far more on this picture.
            const double least = c.reduction == 2 ? 34.0 : 38.0;
            if (c.reduction == 1) {
                EXPECT_EQ(ChannelPsnr(image, means.image, false), 99.0);
                EXPECT_EQ(ChannelPsnr(image, means.image, true), 99.0);
            }
            EXPECT_GE(ChannelPsnr(image, means.image, false), least);
            EXPECT_GE(ChannelPsnr(image, means.image, true), least);
            for (const int y : {image.GetHeight() / 4, image.GetHeight() / 2, image.GetHeight() * 3 / 4}) {
                const int x = MaskEdge(before.image, y);
                ASSERT_GT(x, 0) << "row " << y;
                EXPECT_NEAR(MaskEdge(image, y), x, 1) << "row " << y;
                if (x + 3 < image.GetWidth()) {
                    EXPECT_GE(MaskAt(image, x + 3, y), 250) << "row " << y;
                }
            }
        }
    }
}

TEST_F(EffReadScaledTest, TheMaximumHoldsForTheFullSizeWhateverSizeIsDecoded)
{
    const std::string path = folder.Path("frame.eff");
    WritePicture(path, 200, 2);
    CEFFFile file(kMorning);
    // A box of an eighth: the reduced picture (51 x 38) fits every maximum here.
    for (const SIZE maximum : {SIZE{kWidth - 1, 1000}, SIZE{1000, kHeight - 1}, SIZE{60, 60}}) {
        CImage image;
        SIZE picture{};
        double scale = 0;
        EXPECT_EQ(file.ReadScaled(path, &image, 50, 37, &picture, &scale, 0, 1, &maximum), 7);
        EXPECT_EQ(picture.cx, kWidth);
        EXPECT_EQ(picture.cy, kHeight);
        EXPECT_EQ(scale, 1.0);
        EXPECT_FALSE(image.IsValid());
    }
    for (const SIZE maximum : {SIZE{kWidth, kHeight}, SIZE{-1, kHeight}, SIZE{kWidth, -1}}) {
        CImage image;
        SIZE picture{};
        double scale = 0;
        EXPECT_EQ(file.ReadScaled(path, &image, 50, 37, &picture, &scale, 0, 1, &maximum), 0);
        EXPECT_EQ(picture.cx, kWidth);
        EXPECT_GT(image.GetWidth(), 40);
        EXPECT_LE(image.GetWidth(), 50);
    }
}
