// A photo's JPEG made upright by turning its compressed blocks: the result is
// the lossless transform of the original with its orientation recorded as
// upright, refused where edge blocks would be lost; and pictures read as
// stored keep their stored pixels whatever orientation they record.
#include "ImageProcessing/JpegUprightTurn.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/PictureOrientation.h"
#include "ImageProcessing/TiffFile.h"
#include "ImageProcessing/support/FixtureFiles.h"
#include "ImageProcessing/support/FixtureImage.h"
#include "ImageProcessing/support/FixtureTiff.h"
#include "ImageProcessing/support/JpegFileFixture.h"
#include "ImageProcessing/support/OrientedPictures.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Smooth gradients with fine noise, R G B top row first, as a photo is.
std::vector<std::uint8_t> PhotoSamples(int width, int height, std::uint32_t seed)
{
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * 3);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            samples[i++] = static_cast<std::uint8_t>((x * 255 / width + noise) & 0xFF);
            samples[i++] = static_cast<std::uint8_t>((y * 255 / height + noise) & 0xFF);
            samples[i++] = static_cast<std::uint8_t>(((x + y) * 3 + noise) & 0xFF);
        }
    return samples;
}

// A camera's file: its Exif segment (orientation and a thumbnail) first, then
// the photo, sampled 2 x 2 as cameras do.
std::vector<std::uint8_t> CameraFile(int width, int height, int orientation)
{
    ExifFixture exif;
    exif.orientation = orientation;
    exif.thumbnail = JpegFixtureSolid(JpegFixtureKind::Rgb, {200, 20, 20}, 16, 16);
    const std::vector<std::uint8_t> samples = PhotoSamples(width, height, 5);
    exif.main = JpegFixtureEncode(JpegFixtureKind::Rgb, samples.data(), width, height, 90);
    return ExifFixtureFile(exif);
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// The transform's own turn of the file, with the operation this table names
// for each orientation, as a reference the result must match.
std::vector<std::uint8_t> ReferenceTurn(const std::vector<std::uint8_t>& jpeg, int orientation)
{
    static const int ops[9] = {TJXOP_NONE,      TJXOP_NONE,  TJXOP_HFLIP,      TJXOP_ROT180, TJXOP_VFLIP,
                               TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
    return FixtureLosslessTransform(jpeg, ops[orientation]);
}

struct Read
{
    int result = -1;
    SIZE size{};
    PageBuffer pixels;
};

Read ReadAs(const std::string& path, PictureReading reading)
{
    Read r;
    std::uint8_t* pixels = nullptr;
    r.result = LoadImageFileToBuffer(path, &pixels, nullptr, &r.size, nullptr, reading);
    r.pixels.reset(pixels);
    return r;
}

bool SamePixels(const Read& a, const Read& b)
{
    return a.size.cx == b.size.cx && a.size.cy == b.size.cy && a.pixels && b.pixels &&
           std::equal(a.pixels.get(), a.pixels.get() + std::size_t(a.size.cx) * a.size.cy * 4,
                      b.pixels.get());
}

// The largest difference of a colour channel between the picture and the
// upright reading of the original.
int LargestDifference(const Read& a, const Read& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < std::size_t(a.size.cx) * a.size.cy * 4; ++i)
        if (i % 4 != 3)
            largest = std::max(largest, std::abs(int(a.pixels.get()[i]) - int(b.pixels.get()[i])));
    return largest;
}

TEST(JpegUprightTurn, EachOrientationTurnsTheBlocksAndRecordsTheFileUpright)
{
    FixtureFolder folder;
    const int width = 64, height = 48; // whole 16 x 16 blocks
    for (const FixtureOrientation& o : FixtureOrientations()) {
        if (o.value == 1)
            continue;
        SCOPED_TRACE(o.name);
        const std::vector<std::uint8_t> original = CameraFile(width, height, o.value);
        const std::string source = folder.Path("photo.jpg");
        const std::string target = folder.Path("upright.jpg");
        WriteBytes(source, original);
        ASSERT_TRUE(WriteJpegUpright(source, target, o.value));

        // The transform's stream, but for the orientation (2 bytes) and the
        // thumbnail's link (4 bytes) of its Exif segment.
        const std::vector<std::uint8_t> written = JpegFixtureReadFile(target);
        const std::vector<std::uint8_t> reference = ReferenceTurn(original, o.value);
        ASSERT_EQ(written.size(), reference.size());
        int differing = 0;
        for (std::size_t i = 0; i < written.size(); ++i)
            differing += written[i] != reference[i];
        EXPECT_GT(differing, 0);
        EXPECT_LE(differing, 6);

        EXPECT_EQ(JpegFileOrientation(target), 1);
        CImage thumbnail;
        EXPECT_EQ(CJpegFile().ReadExifThumbnail(source, &thumbnail), ImageFileOk);
        EXPECT_NE(CJpegFile().ReadExifThumbnail(target, &thumbnail), ImageFileOk)
            << "the thumbnail still shows the picture as it was stored";

        // Read as it is stored, it is the original as a viewer shows it, but
        // for the rounding of blocks decoded in another order.
        const Read upright = ReadAs(source, PictureReading::Upright);
        const Read turned = ReadAs(target, PictureReading::AsStored);
        ASSERT_EQ(turned.result, ImageFileOk);
        ASSERT_EQ(turned.size.cx, FixtureUprightWidth(o, width, height));
        ASSERT_EQ(turned.size.cy, FixtureUprightHeight(o, width, height));
        EXPECT_LE(LargestDifference(turned, upright), 8);
    }
}

TEST(JpegUprightTurn, EdgeBlocksThatWouldMoveToTheTopOrLeftRefuseTheTurn)
{
    struct Case
    {
        int width, height, orientation;
        bool turned;
    };
    // 2 x 2 sampling: blocks of 16 x 16; a partial block column on the right,
    // a partial row at the bottom.
    const Case cases[] = {
        {72, 48, 2, false}, {72, 48, 4, true},  {72, 48, 6, true},  {72, 48, 8, false},
        {64, 40, 2, true},  {64, 40, 4, false}, {64, 40, 6, false}, {64, 40, 8, true},
        {72, 40, 3, false}, {72, 40, 7, false}, {72, 40, 5, true},
    };
    FixtureFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     std::to_string(c.orientation));
        const std::string source = folder.Path("photo.jpg");
        const std::string target = folder.Path("upright.jpg");
        WriteBytes(source, CameraFile(c.width, c.height, c.orientation));
        WriteBytes(target, {1, 2, 3});
        EXPECT_EQ(WriteJpegUpright(source, target, c.orientation), c.turned);
        if (!c.turned) {
            EXPECT_EQ(JpegFixtureReadFile(target), (std::vector<std::uint8_t>{1, 2, 3}));
        }
    }
    // Nothing to turn, and nothing that is a JPEG.
    WriteBytes(folder.Path("photo.jpg"), CameraFile(64, 48, 1));
    EXPECT_FALSE(WriteJpegUpright(folder.Path("photo.jpg"), folder.Path("upright.jpg"), 1));
    WriteBytes(folder.Path("other.jpg"), {0xFF, 0xD8, 0xFF, 0xD9, 0, 0});
    EXPECT_FALSE(WriteJpegUpright(folder.Path("other.jpg"), folder.Path("upright.jpg"), 6));
    EXPECT_FALSE(WriteJpegUpright(folder.Path("missing.jpg"), folder.Path("upright.jpg"), 6));
}

TEST(JpegUprightTurn, RecordingUprightChangesOnlyTheOrientationAndTheThumbnailLink)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> stream;
        int changed; // bytes: the orientation's low byte, the thumbnail link's non-zero byte
    };
    ExifFixture big;
    big.bigEndian = true;
    big.orientation = 6;
    big.thumbnail = JpegFixtureSolid(JpegFixtureKind::Rgb, {1, 2, 3}, 16, 16);
    ExifFixture little = big;
    little.bigEndian = false;
    little.orientation = 8;
    ExifFixture afterJfif = little;
    afterJfif.jfifFirst = true;
    ExifFixture xmp = little;
    xmp.identifier = "XMP";
    const std::vector<std::uint8_t> plain = JpegFixtureSolid(JpegFixtureKind::Rgb, {9, 9, 9}, 16, 16);
    std::vector<std::uint8_t> cut = ExifFixtureFile(little);
    cut.resize(30);
    std::vector<std::uint8_t> farDirectory = ExifFixtureFile(little);
    farDirectory[12 + 5] = 0xF0; // the first directory far beyond the segment
    const Case cases[] = {
        {"big-endian block", ExifFixtureFile(big), 2},
        {"little-endian block", ExifFixtureFile(little), 2},
        {"after a JFIF segment", ExifFixtureFile(afterJfif), 2},
        {"another identifier", ExifFixtureFile(xmp), 0},
        {"no Exif at all", plain, 0},
        {"a cut segment", cut, 0},
        {"a directory outside the segment", farDirectory, 0},
        {"no thumbnail", FixtureWithExifOrientation(plain, 3, true), 1},
    };
    FixtureFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = c.stream;
        EXPECT_TRUE(RecordJpegUpright(bytes));
        ASSERT_EQ(bytes.size(), c.stream.size());
        int changed = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            changed += bytes[i] != c.stream[i];
        EXPECT_EQ(changed, c.changed);
        WriteBytes(folder.Path("recorded.jpg"), bytes);
        EXPECT_EQ(JpegFileOrientation(folder.Path("recorded.jpg")), 1);
    }
}

// A picture a layout holds is read as it is stored, whatever it records.
TEST(PictureReadingAsStored, JpegAndTiffKeepTheirStoredPixels)
{
    FixtureFolder folder;
    const int width = 48, height = 32;
    const std::string plainJpeg = folder.Path("plain.jpg");
    ASSERT_FALSE(FixtureOrientedQuadrantJpeg(plainJpeg, width, height, 1).empty());
    const Read plain = ReadAs(plainJpeg, PictureReading::Upright);
    FixtureTiffOptions tiff;
    tiff.width = width;
    tiff.height = height;
    const std::string plainTiff = folder.Path("plain.tif");
    ASSERT_TRUE(WriteFixtureTiff(plainTiff, tiff));
    const Read plainStoredTiff = ReadAs(plainTiff, PictureReading::Upright);
    for (const FixtureOrientation& o : FixtureOrientations()) {
        SCOPED_TRACE(o.name);
        const std::string jpeg = folder.Path("turned.jpg");
        ASSERT_FALSE(FixtureOrientedQuadrantJpeg(jpeg, width, height, o.value).empty());
        EXPECT_TRUE(SamePixels(ReadAs(jpeg, PictureReading::AsStored), plain));
        const Read upright = ReadAs(jpeg, PictureReading::Upright);
        EXPECT_EQ(upright.size.cx, FixtureUprightWidth(o, width, height));

        tiff.orientation = o.value;
        const std::string turnedTiff = folder.Path("turned.tif");
        ASSERT_TRUE(WriteFixtureTiff(turnedTiff, tiff));
        EXPECT_TRUE(SamePixels(ReadAs(turnedTiff, PictureReading::AsStored), plainStoredTiff));

        // The cut of a range counts the stored pixels too.
        const RECT range{0, 0, width / 2, height / 2};
        ASSERT_EQ(CropJpegFile(jpeg, folder.Path("cut.jpg"), range), 1);
        const Read cutRead = ReadAs(folder.Path("cut.jpg"), PictureReading::AsStored);
        ASSERT_EQ(cutRead.size.cx, width / 2);
        ASSERT_EQ(cutRead.size.cy, height / 2);
        const FixturePixel corner = FixtureBufferPixel(cutRead.pixels.get(), width / 2, height / 2, 2, 2);
        const std::uint32_t want = FixtureQuadrantColour(width, height, 0, 0);
        EXPECT_NEAR(corner.r, int(want >> 16), 16);
        EXPECT_NEAR(corner.g, int((want >> 8) & 0xFF), 16);
        EXPECT_NEAR(corner.b, int(want & 0xFF), 16);
    }
}

} // namespace
