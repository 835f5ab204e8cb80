/*
 * Tests how an image gets its pixels from resources and palettes. `LoadBitmapResource` replaces
 * whatever the image held with a 32-bit copy of its own and remembers the id, and a failed load
 * leaves the image invalid with id 0. An icon is kept apart from the bitmap, so the image reports
 * an icon but is not valid, and it draws through its transparent half. `LoadSharedIcon` hands back
 * one object per id. `CreateFromInfo` fills a palette picture with the palette colour nearest
 * white.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using imagetest::PixelAt;

namespace {
// Ids 1 and 2 are used below as ids that must fail to load.
constexpr int kSample = 9000; // the tests' own bitmap and icon
}

TEST(ImageResource, BitmapBecomesA32BitImageAndRemembersItsId)
{
    CImage image;
    ASSERT_TRUE(image.Create(9, 9));
    ASSERT_TRUE(image.CreateMask());
    // The load goes over a 9 x 9 image with a mask, to show that the size and the mask are both
    // replaced.
    ASSERT_TRUE(image.LoadBitmapResource(kSample));
    EXPECT_EQ(image.GetResourceId(), kSample);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetBitsPerPixel(), 32);
    EXPECT_FALSE(image.HasMask());
    // With a height of 2, picture row 1 is the bottom row.
    EXPECT_EQ(PixelAt(image, 0, 1), 0x00FF0000u); // bottom row: red, green, blue
    EXPECT_EQ(PixelAt(image, 2, 1), 0x000000FFu);
    EXPECT_EQ(PixelAt(image, 1, 0), 0x00000000u); // top row: white, black, grey
    EXPECT_EQ(PixelAt(image, 2, 0), 0x00808080u);
    // A failed load after a good one drops the loaded picture and its id.
    EXPECT_FALSE(image.LoadBitmapResource(1));
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetResourceId(), 0);
}

TEST(ImageResource, EachImageOfABitmapHasPixelsOfItsOwn)
{
    CImage drawnOn;
    ASSERT_TRUE(drawnOn.LoadBitmapResource(kSample));
    drawnOn.FillRectLTRB(0, 0, 3, 2, RGB(1, 2, 3));
    CImage loadedAfter;
    ASSERT_TRUE(loadedAfter.LoadBitmapResource(kSample));
    EXPECT_EQ(PixelAt(loadedAfter, 0, 1), 0x00FF0000u);
    EXPECT_EQ(PixelAt(loadedAfter, 2, 0), 0x00808080u);
    // `drawnOn` was filled edge to edge, so any two of its pixels match, while `loadedAfter` still
    // shows the resource's own colours.
    EXPECT_EQ(PixelAt(drawnOn, 0, 1), PixelAt(drawnOn, 2, 0));
    EXPECT_FALSE(loadedAfter.LoadBitmapResource(1));
    // A second failure on an image that is already empty must fail the same way.
    EXPECT_FALSE(loadedAfter.LoadBitmapResource(1));
}

TEST(ImageResource, IconGivesItsSizeAndDrawsThroughItsTransparency)
{
    CImage icon;
    ASSERT_TRUE(icon.LoadIconResource(kSample));
    EXPECT_TRUE(icon.HasIcon());
    // An icon alone leaves no bitmap, so the image is not valid, yet it still reports the icon's 4
    // x 3 size.
    EXPECT_FALSE(icon.IsValid());
    EXPECT_EQ(icon.GetWidth(), 4);
    EXPECT_EQ(icon.GetHeight(), 3);
    SIZE size;
    ASSERT_TRUE(icon.GetIconSize(&size));
    EXPECT_EQ(size.cx, 4);
    CImage canvas;
    ASSERT_TRUE(canvas.Create(8, 8));
    ASSERT_EQ(icon.DrawIconTo(&canvas, 2, 3), 1);
    // The mask drops the fourth byte, which is left out of the comparison here. The 4 x 3 icon
    // drawn at (2, 3) covers columns 2 to 5 and rows 3 to 5, and its red half is columns 2 and 3.
    EXPECT_EQ(PixelAt(canvas, 2, 3) & 0xFFFFFF, 0x00FF0000u);
    EXPECT_EQ(PixelAt(canvas, 3, 5) & 0xFFFFFF, 0x00FF0000u);
    // Column 4 lies in the icon's transparent half and column 1 lies outside the icon, so both
    // keep the canvas's white.
    EXPECT_EQ(PixelAt(canvas, 4, 3), 0x00FFFFFFu); // transparent half
    EXPECT_EQ(PixelAt(canvas, 1, 3), 0x00FFFFFFu);
    // Creating releases the icon.
    ASSERT_TRUE(icon.Create(2, 2));
    EXPECT_FALSE(icon.HasIcon());
    EXPECT_FALSE(CImage().LoadIconResource(1));
}

TEST(ImageResource, SharedIconsAreKeptOncePerId)
{
    const CImageIcon* first = LoadSharedIcon(kSample);
    ASSERT_NE(first, nullptr);
    // A second request for the same id answers the very same pointer.
    EXPECT_EQ(LoadSharedIcon(kSample), first);
    EXPECT_EQ(first->GetSize().cy, 3);
    EXPECT_EQ(LoadSharedIcon(2), nullptr);
}

TEST(ImageResource, PaletteImageIsFilledWithItsColourNearestWhite)
{
    const RGBQUAD blackAndWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    CImage image;
    // The palette is 1 bit and 2 colours, and white at index 1 is the colour nearest white.
    ASSERT_TRUE(image.CreateFromInfo(10, 4, 1, 2, blackAndWhite));
    EXPECT_EQ(PixelAt(image, 9, 3), 0x00FFFFFFu);
    EXPECT_NE(image.GetMask(), nullptr);
    const RGBQUAD dark[1] = {{10, 20, 30, 0}};
    ASSERT_TRUE(image.CreateFromInfo(2, 2, 8, 1, dark));
    // The only colour, blue 10, green 20, red 30, becomes 0x1E140A in red, green, blue order.
    EXPECT_EQ(PixelAt(image, 0, 0), 0x001E140Au);
    // Seven bits per pixel is a depth that `CreateFromInfo` must refuse.
    EXPECT_FALSE(image.CreateFromInfo(2, 2, 7, 0, nullptr));
}
