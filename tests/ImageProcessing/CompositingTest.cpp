/*
 * Tests for masked drawing and compositing on CImage. In DrawMasked a mask byte of 0 shows the
 * source and 255 keeps the destination; Composite also weighs the destination's own mask. The
 * tests also cover the stretching forms, clipping, colour-key masks and mask-plane import and
 * export. Helpers write and read the mask's grey byte, and most tests compare whole draws, which
 * take wider paths, against a per-pixel formula or one-pixel calls. Seeded generators make every
 * random picture the same on each run.
 */
#include "ImageTestSupport.h"
#include "Platform/PageAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

using imagetest::PixelAt;
using imagetest::Rgb;
using imagetest::SetPixelAt;

namespace {

// Fills every 32-bit word, fourth byte included, from a seeded generator, treating the bits as
// width times height contiguous words.
void FillRandom(CImage& image, unsigned seed)
{
    std::mt19937 random(seed);
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.GetBits());
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
        pixels[i] = random();
}

// Puts the value in all three colour bytes of the mask pixel, so 77 becomes 0x4D4D4D.
void SetMask(CImage& image, int x, int y, unsigned value)
{
    SetPixelAt(*image.GetMask(), x, y, value * 0x010101u);
}

// Reads only bits 16 to 23, so tests can put noise in the mask's other bytes and still know the
// value that counts.
unsigned MaskAt(const CImage& image, int x, int y)
{
    return (PixelAt(*image.GetMask(), x, y) >> 16) & 0xFF;
}

// Draws the whole 4-row source onto dest and checks every pixel against the
// plain formula, the fourth byte kept from dest.
void ExpectDrawMaskedFollowsThePlainFormula(const CImage& source, CImage& dest, int width, const char* label)
{
    // Keeps the destination as it was before the draw, because the formula needs the old
    // destination pixel.
    std::vector<std::uint32_t> before;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < width; ++x)
            before.push_back(PixelAt(dest, x, y));
    ASSERT_EQ(source.DrawMasked(&dest, 0, 0, width, 4, 0, 0), 1) << label;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned m = MaskAt(source, x, y);
            const std::uint32_t s = PixelAt(source, x, y), d = before[y * width + x];
            std::uint32_t expected = d & 0xFF000000u;
            // Each colour byte is the floor of (s*(255-m) + d*m)/255; for s=200, d=100, m=128 that
            // is 38200/255, giving 149.
            for (int shift = 0; shift < 24; shift += 8)
                expected |= ((((s >> shift) & 0xFF) * (255 - m) + ((d >> shift) & 0xFF) * m) / 255) << shift;
            ASSERT_EQ(PixelAt(dest, x, y), expected)
                << label << " width " << width << ": " << x << "," << y << " m " << m;
        }
    }
}

} // namespace

TEST(Compositing, DrawMaskedIsExactAtMaskZeroAnd255AndKeepsTheFourthByte)
{
    CImage source, dest;
    ASSERT_TRUE(source.Create(9, 3));
    ASSERT_TRUE(source.CreateMask());
    ASSERT_TRUE(dest.Create(9, 3));
    FillRandom(source, 1);
    FillRandom(dest, 2);
    // This is a reference to dest, not a snapshot; the original vector is what holds the values
    // from before the draw.
    const CImage& before = dest;
    std::vector<std::uint32_t> original;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            original.push_back(PixelAt(before, x, y));
    // Row 0 has mask 0 everywhere (copied), row 1 has 255 (kept), and row 2 switches from 0 to 255
    // at x=4.
    for (int x = 0; x < 9; ++x) {
        SetMask(source, x, 0, 0);
        SetMask(source, x, 1, 255);
        SetMask(source, x, 2, x < 4 ? 0 : 255);
    }
    // White over black at 0 stays 255: one result everywhere, no 254.
    SetPixelAt(source, 0, 0, 0x00FFFFFF);
    SetPixelAt(dest, 0, 0, 0xAB000000);
    // dest was changed after the snapshot, so the snapshot is updated to match.
    original[0] = 0xAB000000;
    ASSERT_EQ(source.DrawMasked(&dest, 0, 0, 9, 3, 0, 0), 1);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 9; ++x) {
            const std::uint32_t d = original[y * 9 + x];
            // Only mask 0 and 255 occur, so each pixel is either the source colour or the
            // untouched destination, with the destination's fourth byte in both cases.
            const bool copied = y == 0 || (y == 2 && x < 4);
            const std::uint32_t expected =
                copied ? (PixelAt(source, x, y) & 0xFFFFFFu) | (d & 0xFF000000u) : d;
            EXPECT_EQ(PixelAt(dest, x, y), expected) << x << "," << y;
        }
    }
    // (255*255 + 0*0)/255 is exactly 255, so the white comes through whole and the 0xAB fourth
    // byte stays.
    EXPECT_EQ(PixelAt(dest, 0, 0), 0xABFFFFFFu);
}

TEST(Compositing, DrawMaskedPartialValuesFollowThePlainFormulaInEveryColumn)
{
    // Widths that are not a multiple of four exercise every path of a row.
    for (int width : {1, 5, 37}) {
        CImage source, dest;
        ASSERT_TRUE(source.Create(width, 4));
        ASSERT_TRUE(source.CreateMask());
        ASSERT_TRUE(dest.Create(width, 4));
        FillRandom(source, 10 + width);
        FillRandom(dest, 20 + width);
        // The whole mask is random, but the expected values use only bits 16 to 23, so the other
        // bytes must not change the result.
        FillRandom(*source.GetMask(), 30 + width);
        ExpectDrawMaskedFollowsThePlainFormula(source, dest, width, "random");
    }
}

TEST(Compositing, DrawMaskedRunsOfClearOpaqueAndPartialMaskFollowThePlainFormula)
{
    // Runs longer than any vector step, starting off its boundaries, so whole
    // steps of one kind and steps that mix kinds are both taken.
    constexpr int kWidth = 83;
    // Each row takes one pattern: run is the length of a stretch of one kind, and offset moves
    // where the stretches start.
    const struct
    {
        int run;
        int offset;
    } patterns[] = {{16, 0}, {32, 5}, {48, 11}, {7, 3}};
    int row = 0;
    CImage source, dest;
    ASSERT_TRUE(source.Create(kWidth, 4));
    ASSERT_TRUE(source.CreateMask());
    ASSERT_TRUE(dest.Create(kWidth, 4));
    FillRandom(source, 41);
    FillRandom(dest, 42);
    std::mt19937 random(43);
    for (const auto& p : patterns) {
        for (int x = 0; x < kWidth; ++x) {
            // Kinds cycle 0, 1, 2: with run 16 and offset 0, x 0-15 is clear, 16-31 opaque, 32-47
            // partial and 48 clear again; offset 5 with run 32 puts x=27 into the second run.
            const int kind = ((x + p.offset) / p.run) % 3;
            SetMask(source, x, row, kind == 0 ? 0 : kind == 1 ? 255 : random() & 0xFF);
        }
        ++row;
    }
    ExpectDrawMaskedFollowsThePlainFormula(source, dest, kWidth, "runs");
}

TEST(Compositing, DrawMaskedClipsAtTheFarEdgesAndRefusesBadArguments)
{
    CImage source, dest;
    ASSERT_TRUE(source.Create(4, 4));
    ASSERT_TRUE(source.CreateMask());
    source.FillRect(0, 0, 4, 4, RGB(0, 0, 0));
    ASSERT_TRUE(dest.Create(5, 5));
    // The 4x4 draw at 3,3 onto a 5x5 picture is cut to 2x2 and still counts as success.
    ASSERT_EQ(source.DrawMasked(&dest, 3, 3, 4, 4, 0, 0), 1);
    // New pixels read as white, so black at 4,4 shows the draw and white at 2,4 shows nothing
    // spilled left.
    EXPECT_EQ(Rgb(PixelAt(dest, 4, 4)), 0u);
    EXPECT_EQ(Rgb(PixelAt(dest, 2, 4)), 0xFFFFFFu);
    // Origins before the pictures reach nothing outside them.
    EXPECT_EQ(source.DrawMasked(&dest, -2, -3, 4, 4, 0, 0), 1);
    // From -2,-3 only the source's bottom-right pixels reach row 0, columns 0 and 1; column 2
    // stays white.
    EXPECT_EQ(Rgb(PixelAt(dest, 0, 0)), 0u);
    EXPECT_EQ(Rgb(PixelAt(dest, 2, 0)), 0xFFFFFFu);
    // A negative source origin is accepted as well.
    EXPECT_EQ(source.DrawMasked(&dest, 0, 0, 2, 2, -1, -1), 1);
    // Zero width, a null destination and a source without a mask each return 0.
    EXPECT_EQ(source.DrawMasked(&dest, 0, 0, 0, 2, 0, 0), 0);
    EXPECT_EQ(source.DrawMasked(nullptr, 0, 0, 2, 2, 0, 0), 0);
    CImage unmasked;
    ASSERT_TRUE(unmasked.Create(2, 2));
    EXPECT_EQ(unmasked.DrawMasked(&dest, 0, 0, 2, 2, 0, 0), 0);
}

// A part of the source drawn with an origin before a picture: only the part
// asked for lands, shifted into the pictures, whichever origin is negative.
TEST(Compositing, APartDrawnFromBeforeThePicturesLandsOnlyWhereItWasAsked)
{
    constexpr int kSourceWidth = 9, kSourceHeight = 7, kDestWidth = 8, kDestHeight = 6;
    CImage source;
    ASSERT_TRUE(source.Create(kSourceWidth, kSourceHeight));
    ASSERT_TRUE(source.CreateMask());
    // The mask from CreateMask reads 0 (see the CreateMask test), so drawn pixels are plain copies
    // of the source colour.
    FillRandom(source, 31);
    struct Case
    {
        int x, y, width, height, srcX, srcY;
    } cases[] = {
        {-2, 1, 4, 3, 1, 2},                         // left of the destination
        {1, -3, 3, 5, 2, 0},                         // above it
        {3, 2, 4, 3, -2, 1},                         // left of the source
        {2, 1, 3, 4, 4, -2},                         // above it
        {-1, -1, 3, 3, -1, -1}, {-3, 0, 6, 2, 4, 0}, // the source's right edge reached after the shift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height << " from "
                                        << c.srcX << "," << c.srcY);
        CImage dest;
        ASSERT_TRUE(dest.Create(kDestWidth, kDestHeight));
        dest.FillRect(0, 0, kDestWidth, kDestHeight, RGB(255, 255, 255));
        // The return value is not checked; only the pixels decide the case.
        source.DrawMasked(&dest, c.x, c.y, c.width, c.height, c.srcX, c.srcY);
        for (int y = 0; y < kDestHeight; ++y)
            for (int x = 0; x < kDestWidth; ++x) {
                // Maps a destination pixel back to the source; for the first case x=0 gives sx = 1
                // + 0 + 2 = 3.
                const int sx = c.srcX + x - c.x, sy = c.srcY + y - c.y;
                const bool drawn = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height &&
                                   sx >= 0 && sx < kSourceWidth && sy >= 0 && sy < kSourceHeight;
                EXPECT_EQ(Rgb(PixelAt(dest, x, y)), drawn ? Rgb(PixelAt(source, sx, sy)) : 0xFFFFFFu)
                    << x << "," << y;
            }
    }
}

TEST(Compositing, CompositeFollowsItsFourCases)
{
    struct Case
    {
        // ts and td are the source and destination mask bytes; colour and mask are the expected
        // grey result and mask byte.
        unsigned ts, td;
        std::uint8_t s, d;
        unsigned colour, mask;
    };
    // Opaque destination: (10*155 + 90*100)/255 = 10550/255 gives 41; both partial: the mask is
    // 128*128/255, floored to 64, and 191 is 255 minus 64, so (3824 + 25400)/191 gives 153.
    const Case cases[] = {
        {0, 200, 10, 90, 10, 0},                                             // opaque source
        {77, 255, 10, 90, 10, 77},                                           // transparent destination
        {255, 40, 10, 90, 90, 40},                                           // transparent source
        {100, 0, 10, 90, (10 * 155 + 90 * 100) / 255, 0},                    // opaque destination
        {128, 128, 200, 60, ((60 * 127 * 128) / 255 + 200 * 127) / 191, 64}, // both partial
    };
    for (const Case& c : cases) {
        CImage source, dest;
        ASSERT_TRUE(source.Create(1, 1));
        ASSERT_TRUE(source.CreateMask());
        ASSERT_TRUE(dest.Create(1, 1));
        ASSERT_TRUE(dest.CreateMask());
        source.FillRect(0, 0, 1, 1, RGB(c.s, c.s, c.s));
        dest.FillRect(0, 0, 1, 1, RGB(c.d, c.d, c.d));
        SetMask(source, 0, 0, c.ts);
        SetMask(dest, 0, 0, c.td);
        ASSERT_EQ(source.Composite(&dest, 0, 0, 1, 1, 0, 0), 1);
        EXPECT_EQ(Rgb(PixelAt(dest, 0, 0)), c.colour * 0x010101u) << c.ts << "/" << c.td;
        EXPECT_EQ(MaskAt(dest, 0, 0), c.mask) << c.ts << "/" << c.td;
    }
}

// Whole rows, which go eight pixels at a time where they can, against the
// same pixels composited one by one: runs of copied, kept and blended pixels,
// mask bytes outside the grey byte, and fourth bytes set.
TEST(Compositing, CompositeOfWholeRowsMatchesSinglePixels)
{
    constexpr int kWidth = 45, kHeight = 6;
    CImage source, rows, single;
    ASSERT_TRUE(source.Create(kWidth, kHeight));
    ASSERT_TRUE(source.CreateMask());
    FillRandom(source, 21);
    FillRandom(*source.GetMask(), 22);
    const unsigned values[] = {0, 255, 77, 128, 1, 254};
    std::mt19937 random(23);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Rows 0-2 hold long runs of the cases that need no blending.
            const unsigned ts = y < 3 ? (x / 9 % 2 ? 255 : 0) : values[random() % 6];
            // Noise fills every mask byte except bits 16 to 23, which must not affect the result.
            const std::uint32_t noise = random() & 0xFF00FFFFu;
            SetPixelAt(*source.GetMask(), x, y, noise | (ts << 16));
        }
    // Both destinations are filled from the same seeds, so they start byte for byte the same.
    for (CImage* dest : {&rows, &single}) {
        ASSERT_TRUE(dest->Create(kWidth + 3, kHeight));
        ASSERT_TRUE(dest->CreateMask());
        FillRandom(*dest, 24);
        std::mt19937 again(25);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth + 3; ++x) {
                // Row 1 has a fully transparent destination and row 2 is transparent except for
                // every fifth column at 40, so long runs and single mixed pixels both occur.
                const unsigned td = y == 1 ? 255 : y == 2 ? (x % 5 ? 255 : 40) : values[again() % 6];
                SetPixelAt(*dest->GetMask(), x, y, (again() & 0xFF00FFFFu) | (td << 16));
            }
    }
    // The offset of 2 and the 3 spare columns leave columns at both sides untouched, and the
    // memcmp checks they stay equal.
    ASSERT_EQ(source.Composite(&rows, 2, 0, kWidth, kHeight, 0, 0), 1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(source.Composite(&single, 2 + x, y, 1, 1, x, y), 1);
    // Covers the whole buffer at four bytes per pixel, so fourth bytes and untouched columns are
    // compared too.
    const std::size_t bytes = std::size_t(kWidth + 3) * kHeight * 4;
    EXPECT_EQ(std::memcmp(rows.GetBits(), single.GetBits(), bytes), 0);
    EXPECT_EQ(std::memcmp(rows.GetMask()->GetBits(), single.GetMask()->GetBits(), bytes), 0);
}

TEST(Compositing, StretchingFormsStretchPixelsAndMaskFirst)
{
    CImage source, dest;
    ASSERT_TRUE(source.Create(2, 1));
    ASSERT_TRUE(source.CreateMask());
    SetPixelAt(source, 0, 0, 0x00000011);
    SetPixelAt(source, 1, 0, 0x00000022);
    // Pixel 0 keeps mask 0 (opaque) and pixel 1 becomes fully transparent.
    SetMask(source, 1, 0, 255);
    ASSERT_TRUE(dest.Create(4, 2));
    ASSERT_EQ(source.DrawMaskedRect(&dest, 0, 0, 4, 2, 0, 0, 2, 1), 1);
    for (int y = 0; y < 2; ++y) {
        // Doubling in width maps destination columns 0-1 to source pixel 0 and 2-3 to pixel 1, so
        // column 1 holds 0x11 and column 2 stays white.
        EXPECT_EQ(Rgb(PixelAt(dest, 1, y)), 0x11u);
        EXPECT_EQ(Rgb(PixelAt(dest, 2, y)), 0xFFFFFFu);
    }
    ASSERT_TRUE(dest.CreateMask());
    // A fully transparent destination mask makes the mask result follow the stretched source mask:
    // 0 under pixel 0, 255 under pixel 1.
    dest.GetMask()->FillRect(0, 0, 4, 2, RGB(255, 255, 255));
    ASSERT_EQ(source.CompositeRect(&dest, 0, 0, 4, 2, 0, 0, 2, 1), 1);
    EXPECT_EQ(MaskAt(dest, 0, 1), 0u);
    EXPECT_EQ(MaskAt(dest, 3, 1), 255u);
    // A zero source width is refused.
    EXPECT_EQ(source.DrawMaskedRect(&dest, 0, 0, 4, 2, 0, 0, 0, 1), 0);
}

// The stretching forms against one whole stretched copy drawn by the plain
// form: tall rectangles, shrinking and growing, partly off the destination.
TEST(Compositing, StretchingFormsMatchOneWholeStretchedCopy)
{
    struct Case
    {
        const char* name;
        int x, y, width, height, srcX, srcY, srcWidth, srcHeight;
    };
    const Case cases[] = {
        {"grown", 3, 5, 91, 150, 2, 1, 30, 47},
        {"shrunk", 0, 0, 40, 33, 0, 0, 57, 99},
        {"one band exactly", 1, 2, 20, 32, 0, 0, 57, 99},
        {"off the top left", -7, -40, 80, 200, 5, 9, 50, 80},
        {"past the bottom right", 30, 60, 120, 90, 0, 0, 57, 99},
        {"source cut at its edge", 2, 3, 50, 70, 40, 60, 40, 60},
    };
    CImage source;
    ASSERT_TRUE(source.Create(57, 99));
    ASSERT_TRUE(source.CreateMask());
    FillRandom(source, 7);
    FillRandom(*source.GetMask(), 8);
    using Draw = int (CImage::*)(CImage*, int, int, int, int, int, int) const;
    using DrawRect = int (CImage::*)(CImage*, int, int, int, int, int, int, int, int) const;
    const std::pair<Draw, DrawRect> forms[] = {{&CImage::Composite, &CImage::CompositeRect},
                                               {&CImage::DrawMasked, &CImage::DrawMaskedRect}};
    for (const Case& c : cases)
        for (const auto& [plain, stretched] : forms) {
            SCOPED_TRACE(c.name);
            CImage expected, actual;
            for (CImage* dest : {&expected, &actual}) {
                ASSERT_TRUE(dest->Create(100, 120));
                ASSERT_TRUE(dest->CreateMask());
                FillRandom(*dest, 9);
                FillRandom(*dest->GetMask(), 10);
            }
            // The reference cuts the source rectangle at the source's far edges and the
            // destination rectangle at the destination's far edges; origins before the picture are
            // not cut here.
            const int srcWidth = std::min(c.srcWidth, source.GetWidth() - c.srcX);
            const int srcHeight = std::min(c.srcHeight, source.GetHeight() - c.srcY);
            const int width = std::min(c.width, expected.GetWidth() - c.x);
            const int height = std::min(c.height, expected.GetHeight() - c.y);
            CImage whole;
            ASSERT_TRUE(whole.Create(width, height));
            ASSERT_TRUE(whole.CreateMask());
            // Colours and mask are stretched separately into one whole picture at the clipped
            // size, which the plain form then draws at the requested origin.
            source.StretchBltTo(&whole, 0, 0, width, height, c.srcX, c.srcY, srcWidth, srcHeight, SRCCOPY);
            source.GetMask()->StretchBltTo(whole.GetMask(), 0, 0, width, height, c.srcX, c.srcY, srcWidth,
                                           srcHeight, SRCCOPY);
            (whole.*plain)(&expected, c.x, c.y, width, height, 0, 0);
            // The stretched form gets the uncut rectangles, and both results must match the
            // reference byte for byte in colours and mask.
            ASSERT_EQ((source.*stretched)(&actual, c.x, c.y, c.width, c.height, c.srcX, c.srcY, c.srcWidth,
                                          c.srcHeight),
                      1);
            const std::size_t bytes = std::size_t(100) * 120 * 4;
            EXPECT_EQ(std::memcmp(actual.GetBits(), expected.GetBits(), bytes), 0);
            EXPECT_EQ(std::memcmp(actual.GetMask()->GetBits(), expected.GetMask()->GetBits(), bytes), 0);
        }
}

TEST(Compositing, ColourKeyMakesTheMaskAndRefusesAnotherSize)
{
    CImage colours, image;
    ASSERT_TRUE(colours.Create(3, 1));
    SetPixelAt(colours, 0, 0, 0x7F123456); // the fourth byte does not count
    SetPixelAt(colours, 1, 0, 0x00123457);
    ASSERT_TRUE(image.Create(3, 1));
    ASSERT_TRUE(image.CreateMask());
    // RGB() puts red in the low byte, while the pixel word 0x123456 holds 0x12 in bits 16 to 23,
    // so this match shows the key is compared as a colour.
    ASSERT_EQ(image.MakeMaskFromColorKey(&colours, RGB(0x12, 0x34, 0x56)), 1);
    EXPECT_EQ(MaskAt(image, 0, 0), 255u);
    // Pixel 1 differs only in its low byte, and pixel 2 is the white a new image starts with, so
    // both get mask 0.
    EXPECT_EQ(MaskAt(image, 1, 0), 0u);
    EXPECT_EQ(MaskAt(image, 2, 0), 0u);
    CImage other;
    ASSERT_TRUE(other.Create(2, 1));
    // A colour picture of another size is refused and the mask keeps its earlier values.
    EXPECT_EQ(image.MakeMaskFromColorKey(&other, RGB(255, 255, 255)), 0);
    EXPECT_EQ(MaskAt(image, 0, 0), 255u);
}

TEST(Compositing, MaskPlanesAndBuffersWithMaskValues)
{
    CImage image;
    ASSERT_TRUE(image.Create(3, 2));
    // Without a mask the fourth byte of each of the 6 pixels is 0, and the caller frees the buffer
    // with PageFree.
    std::uint8_t* noMask = image.GetBitsWithMaskAlpha();
    ASSERT_NE(noMask, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(noMask[4 * i + 3], 0) << i;
    PageFree(noMask);
    EXPECT_EQ(image.GetMaskPlane(), nullptr);

    ASSERT_TRUE(image.CreateMask());
    const std::uint8_t plane[6] = {1, 2, 3, 4, 5, 6};
    // The plane holds one byte per pixel, 3x2 giving 6 bytes.
    ASSERT_EQ(image.SetMaskPlane(plane), 1);
    std::uint8_t* back = image.GetMaskPlane();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(std::equal(plane, plane + 6, back));
    PageFree(back);
    // Memory order: the first plane byte is the picture's bottom-left pixel.
    EXPECT_EQ(MaskAt(image, 0, 1), 1u);
    std::uint8_t* withMask = image.GetBitsWithMaskAlpha();
    ASSERT_NE(withMask, nullptr);
    // The first and last pixels in memory carry plane bytes 1 and 6 as their fourth bytes, while
    // byte 0 is the white pixel's colour byte.
    EXPECT_EQ(withMask[3], 1);
    EXPECT_EQ(withMask[4 * 5 + 3], 6);
    EXPECT_EQ(withMask[0], 0xFF);
    PageFree(withMask);
    EXPECT_EQ(image.SetMaskPlane(nullptr), 0);
}

TEST(Compositing, CreateMaskRemakesTheMaskAtTheImageSizeAllOpaque)
{
    CImage image;
    ASSERT_TRUE(image.Create(2, 2));
    ASSERT_TRUE(image.CreateMask());
    // The mask is filled with 255 so the check below shows CreateMask resets it rather than
    // keeping old values.
    image.GetMask()->FillRect(0, 0, 2, 2, RGB(255, 255, 255));
    // Remaking the picture at another size is followed by CreateMask, which must give a 5x3 mask.
    ASSERT_TRUE(image.Create(5, 3));
    ASSERT_TRUE(image.CreateMask());
    EXPECT_EQ(image.GetMask()->GetWidth(), 5);
    EXPECT_EQ(image.GetMask()->GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(MaskAt(image, x, y), 0u);
    CImage copy;
    ASSERT_TRUE(copy.CopyFrom(&image));
    // CopyFrom must carry the mask over.
    EXPECT_TRUE(copy.HasMask());
}

TEST(Compositing, DestinationWithoutPixelAccessIsRefused)
{
    CImage source, view;
    ASSERT_TRUE(source.Create(2, 2));
    ASSERT_TRUE(source.CreateMask());
    source.FillRect(0, 0, 2, 2, 0);
    // A compatible picture has no pixel access, so the masked draw must fail.
    ASSERT_TRUE(view.CreateCompatible(2, 2));
    EXPECT_EQ(source.DrawMasked(&view, 0, 0, 2, 2, 0, 0), 0);
    CImage probe;
    ASSERT_TRUE(probe.Create(2, 2));
    // The black source must not have reached the view: the probe copied from it still reads white.
    view.BitBltTo(&probe, 0, 0, 2, 2, 0, 0, SRCCOPY);
    EXPECT_EQ(Rgb(PixelAt(probe, 0, 0)), 0xFFFFFFu);
}
