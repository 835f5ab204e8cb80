// The EFF box reader decodes no larger than its box needs, yet reports and
// places the picture as the full decode did: the same picture size, scale and
// image, pixels and mask close to the full decode's.
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageTestSupport.h"
#include "Platform/PageAllocator.h"
#include "support/FixtureFiles.h"
#include "support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Slow colour waves; the mask a slow wave below half transparency on the
// left and fully transparent from column `edge` on, so that its placement shows.
void WritePicture(const std::string& path, int edge)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4), plane(size_t(kWidth) * kHeight);
    const double pi = std::acos(-1.0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t stored = size_t(kHeight - 1 - y) * kWidth + x; // bottom row first
            for (int c = 0; c < 3; ++c)
                pixels[stored * 4 + c] = static_cast<uint8_t>(std::lround(
                    128 + 50 * std::sin(2 * pi * (x + 40.0 * c) / 420) * std::cos(2 * pi * y / 350)));
            plane[stored] =
                x >= edge ? 255
                          : static_cast<uint8_t>(std::lround(70 + 40 * std::sin(2 * pi * (x + y) / 500)));
        }
    CEFFFile file(kMorning);
    ASSERT_EQ(file.WriteBufferEx(path, pixels.data(), plane.data(), kWidth, kHeight, 2, 90), 0);
}

// What the box reader gave before it decoded reduced: the full decode placed.
struct Placed
{
    CImage image;
    SIZE picture{};
    double scale = 0;
};

void PlaceFullDecode(const std::string& path, int boxWidth, int boxHeight, COLORREF background, int noEnlarge,
                     Placed& placed)
{
    CEFFFile file(kMorning);
    uint8_t* pixels = nullptr;
    uint8_t* plane = nullptr;
    SIZE size{};
    ASSERT_EQ(file.ReadBuffer(path, &pixels, &plane, &size, nullptr), 0);
    PlaceScaledPicture(&placed.image, pixels, plane, size.cx, size.cy, boxWidth, boxHeight, &placed.picture,
                       &placed.scale, background, noEnlarge);
    PageFree(pixels);
    PageFree(plane);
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

TEST_F(EffReadScaledTest, ReducedDecodesArePlacedAsTheFullDecodeWas)
{
    const std::string path = folder.Path("frame.eff");
    WritePicture(path, 200);
    struct Case
    {
        int boxWidth, boxHeight, noEnlarge;
    };
    // Reductions 8, 4 and 2, fitted boxes of both kinds, a picture kept at its
    // size and one enlarged.
    const Case cases[] = {{50, 37, 1},   {100, 80, 0},  {100, 80, 1},  {200, 150, 0},
                          {250, 250, 0}, {500, 500, 1}, {800, 600, 0}, {37, 23, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight) + " " +
                     std::to_string(c.noEnlarge));
        Placed before;
        PlaceFullDecode(path, c.boxWidth, c.boxHeight, RGB(10, 200, 30), c.noEnlarge, before);
        ASSERT_TRUE(before.image.IsValid());

        CEFFFile file(kMorning);
        CImage image;
        SIZE picture{};
        double scale = 0;
        const SIZE maximum{kWidth, kHeight};
        ASSERT_EQ(file.ReadScaled(path, &image, c.boxWidth, c.boxHeight, &picture, &scale, RGB(10, 200, 30),
                                  c.noEnlarge, &maximum),
                  0);
        EXPECT_EQ(picture.cx, kWidth);
        EXPECT_EQ(picture.cy, kHeight);
        EXPECT_DOUBLE_EQ(scale, before.scale);
        ASSERT_EQ(image.GetWidth(), before.image.GetWidth());
        ASSERT_EQ(image.GetHeight(), before.image.GetHeight());
        ASSERT_TRUE(image.HasMask());
        EXPECT_GE(ChannelPsnr(image, before.image, false), 38.0);
        // Around the hard edge a reduced pixel is a mean where the full one is
        // 0 or 255; elsewhere the masks agree closely.
        EXPECT_GE(ChannelPsnr(image, before.image, true), 24.0);
        for (const int y : {image.GetHeight() / 4, image.GetHeight() / 2, image.GetHeight() * 3 / 4}) {
            const int x = MaskEdge(before.image, y);
            ASSERT_GT(x, 0) << "row " << y;
            EXPECT_NEAR(MaskEdge(image, y), x, 1) << "row " << y;
            for (const int away : {x / 2, x - 3})
                EXPECT_NEAR(MaskAt(image, away, y), MaskAt(before.image, away, y), 6) << away << "," << y;
            if (x + 3 < image.GetWidth()) {
                EXPECT_GE(MaskAt(image, x + 3, y), 250) << "row " << y;
            }
        }
    }
}

TEST_F(EffReadScaledTest, TheMaximumHoldsForTheFullSizeWhateverSizeIsDecoded)
{
    const std::string path = folder.Path("frame.eff");
    WritePicture(path, 200);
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
