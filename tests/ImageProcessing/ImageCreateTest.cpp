/*
 * Tests `CImage::Create` and its relatives. `Create` gives a 32-bit picture filled with white or a
 * given colour, with the fourth byte of each pixel zero, and it drops any mask, icon or resource
 * id the image held. A refused size leaves the image empty, and an empty image draws nothing.
 * Stored rows run bottom-up, so picture row 0 is the last stored row. `CreateCompatible` gives an
 * image with no bits that can still be drawn on and blitted from.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using imagetest::PixelAt;

TEST(ImageCreate, WhitePixelsWithFourthByteZeroNonNullBitsAndEmptyMaskHolder)
{
    CImage image;
    ASSERT_TRUE(image.Create(7, 3));
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 7);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetBitsPerPixel(), 32);
    // 7 pixels at 4 bytes each is 28, and a 32-bit row is always a multiple of 4, so no padding is
    // expected.
    EXPECT_EQ(image.GetRowBytes(), 28);
    ASSERT_NE(image.GetBits(), nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(PixelAt(image, x, y), 0x00FFFFFFu);
    // The mask holder exists even before `CreateMask`, but it holds no valid mask until one is
    // made.
    ASSERT_NE(image.GetMask(), nullptr);
    EXPECT_FALSE(image.GetMask()->IsValid());
    EXPECT_FALSE(image.HasMask());
}

TEST(ImageCreate, AFillColourGivesEveryPixelItsBlueGreenRedAndTheFourthByteZero)
{
    CImage image;
    ASSERT_TRUE(image.Create(5, 2, RGB(0x12, 0x34, 0x56)));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(image, x, y), 0x00123456u) << x << "," << y;
    // Made again, it is filled anew, not left as it was.
    ASSERT_TRUE(image.Create(5, 2));
    // Pixel (4, 1) is the far corner, so the whole earlier fill is expected to be gone.
    EXPECT_EQ(PixelAt(image, 4, 1), 0x00FFFFFFu);
}

TEST(ImageCreate, ReleasesBitmapAndMaskItHeld)
{
    CImage image;
    ASSERT_TRUE(image.Create(4, 4));
    ASSERT_TRUE(image.CreateMask());
    image.FillRect(0, 0, 4, 4, RGB(1, 2, 3));
    ASSERT_TRUE(image.HasMask());
    ASSERT_TRUE(image.Create(2, 5));
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 5);
    EXPECT_EQ(PixelAt(image, 1, 4), 0x00FFFFFFu);
    // Recreating must also drop the mask, the icon and the resource id, not only change the size.
    EXPECT_FALSE(image.HasMask());
    EXPECT_FALSE(image.HasIcon());
    EXPECT_EQ(image.GetResourceId(), 0);
}

TEST(ImageCreate, RefusesEmptyOrOverflowingSizesAndIsLeftEmpty)
{
    CImage image;
    ASSERT_TRUE(image.Create(2, 2));
    // 70000 x 70000 is 4.9e9 pixels, which is past the range of an int before the 4 bytes per
    // pixel are even counted.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 3}, {70000, 70000}}) {
        EXPECT_FALSE(image.Create(w, h)) << w << " x " << h;
        // Each refusal empties the image, although it held a valid 2 x 2 picture before the first
        // refusal.
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetBits(), nullptr);
        EXPECT_EQ(image.GetDC(), nullptr);
    }
}

TEST(ImageCreate, EmptyImageDrawsNothingAndAnswersZero)
{
    CImage image;
    EXPECT_EQ(image.FillRect(0, 0, 1, 1, 0), 0);
    EXPECT_EQ(image.DrawLine(0, 0, 3, 3, 1, 0, PS_SOLID), 0);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetRowBytes(), 0);
    EXPECT_EQ(image.GetBits24(), nullptr);
    CImage other;
    EXPECT_EQ(image.BitBltTo(&other, 0, 0, 1, 1, 0, 0, SRCCOPY), 0);
    // `Release` is called twice on an empty image, and the second call must do nothing harmful.
    image.Release();
    image.Release();
}

TEST(ImageCreate, PictureRowZeroIsTheLastStoredRow)
{
    CImage image;
    ASSERT_TRUE(image.Create(3, 2));
    image.FillRect(0, 0, 3, 1, RGB(0x11, 0x22, 0x33));
    const auto* stored = reinterpret_cast<const std::uint32_t*>(image.GetBits());
    // The fill covers picture row 0 of a 3-wide image, so it lands at `stored[3]`, the second
    // stored row, and `stored[0]` stays white.
    EXPECT_EQ(stored[0], 0x00FFFFFFu); // bottom row first
    EXPECT_EQ(stored[3], 0x00112233u); // blue, green, red in memory order
    // Offset 12 is 3 pixels x 4 bytes, the start of the second stored row.
    const auto* bytes = image.GetBits() + 12;
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
}

TEST(ImageCreate, CompatibleImageHasNoBitsButDraws)
{
    CImage view;
    ASSERT_TRUE(view.CreateCompatible(5, 5));
    EXPECT_TRUE(view.IsValid());
    EXPECT_EQ(view.GetBits(), nullptr);
    CImage copy;
    ASSERT_TRUE(copy.Create(5, 5));
    view.FillRect(1, 1, 1, 1, RGB(9, 8, 7));
    // A `BitBltTo` that succeeds answers 1. The copy shows the pixel filled on the view, and white
    // elsewhere.
    ASSERT_EQ(view.BitBltTo(&copy, 0, 0, 5, 5, 0, 0, SRCCOPY), 1);
    EXPECT_EQ(PixelAt(copy, 1, 1), 0x00090807u);
    EXPECT_EQ(PixelAt(copy, 0, 0), 0x00FFFFFFu);
}
