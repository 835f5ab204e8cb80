/*
 * Tests the EFF reader and writer: a masked picture's round trip through Write and Read, the
 * header segment's bytes and its parsed record, plain JPEG streams that are refused, the buffer
 * interface with its one-byte plane, scaled reading under a maximum size, embedded thumbnails, and
 * text fields that are too long or unterminated. Each test writes into the FixtureFolder its
 * fixture owns. Writers built with kAfternoon stamp a fixed date, so header bytes can be compared
 * exactly. Pixel checks use tolerances because the data passes through lossy JPEG coding.
 */
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageTestSupport.h"
#include "Jpeg/support/JpegTestSupport.h"
#include "support/FixtureFiles.h"
#include "support/JpegFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using imagetest::PixelAt;
using imagetest::SetPixelAt;

// A fixed clock, so the date written into the header is known. The HeaderCarriesTheClock test
// reads it back at offset 74.
const JpegFixedClock kAfternoon(EffDateTime{2001, 3, 9, 14, 5, 7});

std::uint8_t MaskAt(const CImage& image, int x, int y)
{
    // Takes bits 16–23 of the mask pixel, where FillRect puts the red of RGB. That gives 255
    // inside the transparent rectangle and 0 outside.
    return static_cast<std::uint8_t>((PixelAt(*image.GetMask(), x, y) >> 16) & 0xFF);
}

// 200 x 100, a gradient, and a mask transparent inside (50, 20) - (120, 70).
// A mask's value is its red byte: its other bytes differ from it, so that a
// writer reading another is seen.
void MakeMaskedImage(CImage& image)
{
    ASSERT_TRUE(image.Create(200, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            SetPixelAt(image, x, y, static_cast<std::uint32_t>((x << 16) | (y * 2 << 8) | 90));
    ASSERT_TRUE(image.CreateMask());
    image.GetMask()->FillRect(0, 0, 200, 100, RGB(0, 200, 255));
    // FillRect takes a width and height, so 70 x 50 from (50, 20) covers x 50–119 and y 20–69.
    // That is the inside test used below.
    image.GetMask()->FillRect(50, 20, 70, 50, RGB(255, 60, 0));
}

class EffFileTest : public ::testing::Test
{
protected:
    FixtureFolder folder;
};

TEST_F(EffFileTest, RoundTripKeepsTheMaskAndTheColours)
{
    CImage image;
    MakeMaskedImage(image);
    CEFFFile file(kAfternoon);
    const std::string path = folder.Path("a.eff");
    ASSERT_EQ(file.Write(path, &image), 0);
    CImage back;
    ASSERT_EQ(file.Read(path, &back), 0);
    ASSERT_EQ(back.GetWidth(), 200);
    ASSERT_EQ(back.GetHeight(), 100);
    ASSERT_TRUE(back.HasMask());
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 50 && x < 120 && y >= 20 && y < 70;
            // The mask may drift by 1 and colours by 12, because both pass through lossy coding.
            ASSERT_NEAR(MaskAt(back, x, y), inside ? 255 : 0, 1) << x << "," << y;
            const std::uint32_t want = PixelAt(image, x, y), got = PixelAt(back, x, y);
            for (int shift = 0; shift < 24; shift += 8)
                ASSERT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 12) << x << "," << y;
            // The fourth byte carries the mask value too.
            ASSERT_NEAR(int(got >> 24), inside ? 255 : 0, 1);
        }
}

TEST_F(EffFileTest, HeaderCarriesTheClockAndTheTablesFollowAt97)
{
    CImage image;
    MakeMaskedImage(image);
    const std::string path = folder.Path("h.eff");
    ASSERT_EQ(CEFFFile(kAfternoon).Write(path, &image), 0);
    const std::vector<std::uint8_t> bytes = JpegFixtureReadFile(path);
    ASSERT_GT(bytes.size(), 101u);
    const std::uint8_t start[] = {0xFF, 0xD8, 0xFF, 0xE5, 0x00, 0x5D, 'E', 'F', 'F', 'H', 'E', 'A', 'D', 0};
    EXPECT_EQ(std::memcmp(bytes.data(), start, sizeof start), 0);
    // 14:05:07 on 2001-03-09 is written as the date, then 02:05:07 on a 12-hour clock with PM.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 74), 16), "20010309020507PM");
    const std::uint8_t dqt[] = {0xFF, 0xDB, 0x00, 0xC5};
    // The tables start at 97: 2 bytes of start marker, 2 of segment marker, then the segment's 93
    // bytes, which count its length field.
    EXPECT_EQ(std::memcmp(bytes.data() + 97, dqt, 4), 0);

    EffHeaderRecord record;
    // ReadEffHeader answers 1 for an EFF header and 0 for a refusal. Files this writer makes leave
    // text[4] empty and the extension tag all zero.
    ASSERT_EQ(CEFFFile().ReadEffHeader(path, &record), 1);
    EXPECT_EQ(record.marker, 0xFFE5);
    EXPECT_EQ(record.segmentLength, 93);
    EXPECT_EQ(record.thumbnailCount, 0);
    EXPECT_EQ(record.byte66, 1);
    EXPECT_EQ(record.value72, 1);
    EXPECT_EQ(std::string(record.date, 8), "20010309");
    EXPECT_STREQ(record.text[4], "");
    EXPECT_EQ(std::string(record.extensionTag, 8), std::string(8, '\0'));
}

TEST_F(EffFileTest, HeaderOfAPlainJpegIsRefusedAndZeroed)
{
    const std::string path = folder.Path("plain.jpg");
    WriteFixtureFile(path, JpegFixtureSolid(JpegFixtureKind::Rgb, {1, 2, 3}, 8, 8));
    EffHeaderRecord record;
    // Set to a nonzero value so the test shows that a refusal zeroes the record rather than
    // leaving it as it was.
    record.segmentLength = 77;
    EXPECT_EQ(CEFFFile().ReadEffHeader(path, &record), 0);
    EXPECT_EQ(record.segmentLength, 0);
    EXPECT_EQ(record.marker, 0);
}

TEST_F(EffFileTest, ThreeComponentStreamNamedEffIsRefused)
{
    const std::string path = folder.Path("plain.eff");
    WriteFixtureFile(path, JpegFixtureSolid(JpegFixtureKind::Rgb, {1, 2, 3}, 16, 16));
    CEFFFile file;
    CImage image;
    // Both Read and ReadBuffer answer 6 for this stream. They leave the image invalid and the
    // pixel pointer null.
    EXPECT_EQ(file.Read(path, &image), 6);
    EXPECT_FALSE(image.IsValid());
    std::uint8_t* pixels = nullptr;
    SIZE size;
    EXPECT_EQ(file.ReadBuffer(path, &pixels, nullptr, &size, nullptr), 6);
    EXPECT_EQ(pixels, nullptr);
}

TEST_F(EffFileTest, BufferWithoutPlaneIsOpaqueAndBufferReadGivesThePlane)
{
    std::vector<std::uint8_t> pixels(40 * 30 * 4, 0x80);
    const std::string path = folder.Path("b.eff");
    CEFFFile file(kAfternoon);
    ASSERT_EQ(file.WriteBuffer(path, pixels.data(), nullptr, 40, 30), 0);
    std::uint8_t* out = nullptr;
    std::uint8_t* plane = nullptr;
    SIZE size;
    ASSERT_EQ(file.ReadBuffer(path, &out, &plane, &size, nullptr), 0);
    EXPECT_EQ(size.cx, 40);
    EXPECT_EQ(size.cy, 30);
    for (int i = 0; i < 40 * 30; ++i) {
        // With no plane given, the returned plane holds only 0 or 1, and each pixel's fourth byte
        // copies it.
        ASSERT_LE(plane[i], 1);
        ASSERT_EQ(out[4 * i + 3], plane[i]);
    }
    PageFree(out);
    PageFree(plane);

    // A plane given bottom row first comes back in the same order.
    std::vector<std::uint8_t> mask(40 * 30, 0);
    std::fill(mask.begin(), mask.begin() + 40 * 10, 255); // the bottom ten rows
    ASSERT_EQ(file.WriteBufferEx(path, pixels.data(), mask.data(), 40, 30, 2, 90), 0);
    const SIZE maximum{40, 30};
    ASSERT_EQ(file.ReadBuffer(path, &out, &plane, &size, &maximum), 0);
    // The first ten rows written were 255, and the plane comes back bottom row first. So plane[0]
    // stays high and the top row, at 40 * 29, stays low.
    EXPECT_GE(plane[0], 254);
    EXPECT_LE(plane[40 * 29], 1);
    PageFree(out);
    PageFree(plane);
}

TEST_F(EffFileTest, ReadScaledLeavesTheMaskOpaqueOutsideThePicture)
{
    CImage image;
    ASSERT_TRUE(image.Create(100, 50));
    ASSERT_TRUE(image.CreateMask());
    image.GetMask()->FillRect(0, 0, 100, 50, RGB(255, 255, 255)); // all transparent
    const std::string path = folder.Path("s.eff");
    CEFFFile file(kAfternoon);
    ASSERT_EQ(file.Write(path, &image), 0);
    CImage back;
    SIZE picture;
    double scale = 0;
    // 400 / 100 gives a scale of 4, so the picture fills 400 x 200 of the target. Row 50 lies
    // outside it, with the mask opaque and the colour the black fill given, while row 200 lies
    // inside.
    ASSERT_EQ(file.ReadScaled(path, &back, 400, 400, &picture, &scale, RGB(0, 0, 0), 0, nullptr), 0);
    EXPECT_EQ(back.GetWidth(), 400);
    EXPECT_EQ(picture.cx, 100);
    EXPECT_DOUBLE_EQ(scale, 4.0);
    ASSERT_TRUE(back.HasMask());
    EXPECT_EQ(MaskAt(back, 200, 50), 0);    // above the picture
    EXPECT_GE(MaskAt(back, 200, 200), 254); // inside
    EXPECT_EQ(imagetest::Rgb(PixelAt(back, 200, 50)), 0u);

    const SIZE maximum{99, 99};
    // A width of 100 over the maximum of 99 answers 7. It still reports the picture's size, leaves
    // the scale at 1 and leaves the target invalid.
    EXPECT_EQ(file.ReadScaled(path, &back, 400, 400, &picture, &scale, 0, 1, &maximum), 7);
    EXPECT_EQ(picture.cx, 100);
    EXPECT_EQ(scale, 1.0);
    EXPECT_FALSE(back.IsValid());
}

TEST_F(EffFileTest, ThumbnailsAndLongTextFields)
{
    CEFFFile file(kAfternoon);
    CImage big, small;
    MakeMaskedImage(big);
    ASSERT_TRUE(small.Create(20, 10));
    ASSERT_TRUE(small.CreateMask());
    // Only the left 10 columns are transparent, so below, (2, 5) reads high and (15, 5) reads low.
    small.GetMask()->FillRect(0, 0, 10, 10, RGB(255, 255, 255));
    ASSERT_EQ(file.Write(folder.Path("big.eff"), &big), 0);
    ASSERT_EQ(file.Write(folder.Path("small.eff"), &small), 0);
    const auto main = JpegFixtureReadFile(folder.Path("big.eff"));
    const auto thumb = JpegFixtureReadFile(folder.Path("small.eff"));

    // Our own files have no thumbnail.
    CImage target;
    EXPECT_EQ(file.ReadThumbnail(folder.Path("big.eff"), 0, &target, nullptr), 6);

    const std::string path = folder.Path("thumb.eff");
    // A text of 300 characters is written. The record keeps only the 127 that its field holds.
    WriteFixtureFile(path, EffFixtureWithThumbnail(main, thumb, 20, 10, std::string(300, 'x')));
    EffHeaderRecord record;
    ASSERT_EQ(file.ReadEffHeader(path, &record), 1);
    EXPECT_EQ(record.thumbnailCount, 1);
    EXPECT_EQ(std::string(record.text[1]), std::string(127, 'x')); // cut to its field
    EXPECT_EQ(std::string(record.extensionTag), "EFFEXHE");

    EffThumbnailInfo info;
    ASSERT_EQ(file.ReadThumbnail(path, 0, &target, &info), 0);
    EXPECT_EQ(info.width, 20);
    EXPECT_EQ(info.height, 10);
    ASSERT_EQ(target.GetWidth(), 20);
    ASSERT_TRUE(target.HasMask());
    EXPECT_GE(MaskAt(target, 2, 5), 254);
    EXPECT_LE(MaskAt(target, 15, 5), 1);
    // Index 1 is past the single thumbnail, so the read answers 6 and also invalidates a target
    // that earlier held a picture.
    EXPECT_EQ(file.ReadThumbnail(path, 1, &target, nullptr), 6);
    EXPECT_FALSE(target.IsValid());

    CImage whole;
    ASSERT_EQ(file.Read(path, &whole), 0); // the decoder passes over the segments
    EXPECT_EQ(whole.GetWidth(), 200);

    // A thumbnail segment that runs past the end of the file.
    auto cut = EffFixtureWithThumbnail(main, thumb, 20, 10, "");
    // Drops main.size() - 97 bytes, then half the thumbnail's size more, so that the thumbnail's
    // segment is cut short and reading it answers 3.
    cut.resize(cut.size() - main.size() + 97 - thumb.size() / 2);
    WriteFixtureFile(path, cut);
    EXPECT_EQ(file.ReadThumbnail(path, 0, &target, nullptr), 3);
    EXPECT_FALSE(target.IsValid());
}

TEST_F(EffFileTest, TextFieldWithoutEndIsRefused)
{
    CImage image;
    ASSERT_TRUE(image.Create(8, 8));
    ASSERT_EQ(CEFFFile(kAfternoon).Write(folder.Path("a.eff"), &image), 0);
    auto bytes = JpegFixtureReadFile(folder.Path("a.eff"));
    // Fill the text fields and the count with letters: no NUL inside the segment.
    std::fill(bytes.begin() + 90, bytes.begin() + 97, 'A');
    EffHeaderRecord record;
    EXPECT_EQ(CEFFFile::ParseEffHeader(bytes, &record), 0);
    EXPECT_EQ(record.segmentLength, 0);
}

} // namespace
