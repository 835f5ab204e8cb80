/*
 * Builds a set of 48 x 40 fixture files, writes truncated and byte-damaged copies of each, and
 * runs every reader on them. Each fixture is a grey, colour, CMYK or YCCK JPEG, a masked picture
 * from the JPEG and EFF writers, or an EXIF file with a thumbnail. Every reader must return a
 * result from 0 to 8, and on failure leave the image invalid and the buffers null. Further tests
 * pin exact results: 3 for data cut short, with or without an appended end marker, and 8 for a
 * frame header claiming 60000 x 60000. Stray bytes between segments must read as 0, with pixels
 * equal to the untouched file.
 */
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageTestSupport.h"
#include "Jpeg/support/JpegTestSupport.h"
#include "support/FixtureFiles.h"
#include "support/JpegFileFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct NamedFixture
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<NamedFixture> AllFixtures(const FixtureFolder& folder)
{
    std::vector<NamedFixture> all;
    const std::vector<std::uint8_t> photo = JpegTestPhoto(48, 40, 3);
    std::vector<std::uint8_t> grey(48 * 40), cmyk(48 * 40 * 4);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        // Grey takes each photo pixel's red channel. CMYK copies RGB into its first three channels
        // and derives the fourth from red: red 200 gives 255 - 200/4 = 205.
        grey[i] = photo[i * 3];
        for (int c = 0; c < 3; ++c)
            cmyk[i * 4 + c] = photo[i * 3 + c];
        cmyk[i * 4 + 3] = static_cast<std::uint8_t>(255 - photo[i * 3] / 4);
    }
    all.push_back({"grey.jpg", JpegFixtureEncode(JpegFixtureKind::Grey, grey.data(), 48, 40)});
    all.push_back({"rgb.jpg", JpegFixtureEncode(JpegFixtureKind::Rgb, photo.data(), 48, 40)});
    all.push_back({"cmyk.jpg", JpegFixtureEncode(JpegFixtureKind::Cmyk, cmyk.data(), 48, 40)});
    all.push_back({"ycck.jpg", JpegFixtureEncode(JpegFixtureKind::Ycck, cmyk.data(), 48, 40)});

    CImage image;
    EXPECT_TRUE(image.Create(48, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            const std::uint8_t* p = &photo[(y * 48 + x) * 3];
            // Packs the pixel as 0xRRGGBB, e.g. (200, 40, 90) becomes 0xC8285A.
            imagetest::SetPixelAt(image, x, y, static_cast<std::uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]));
        }
    // Gives the picture a mask with a filled rectangle, so both writers are handed a non-empty
    // mask.
    EXPECT_TRUE(image.CreateMask());
    image.GetMask()->FillRect(10, 10, 20, 20, RGB(255, 255, 255));
    const JpegFixedClock clock(EffDateTime{2001, 3, 9, 14, 5, 7});
    // Both writes must succeed before the written files are read back into the list.
    EXPECT_EQ(CJpegFile().WriteImage(folder.Path("ours.jpg"), &image, 2, 90), 0);
    EXPECT_EQ(CEFFFile(clock).WriteImage(folder.Path("ours.eff"), &image, 2, 90), 0);
    all.push_back({"ours.jpg", JpegFixtureReadFile(folder.Path("ours.jpg"))});
    all.push_back({"ours.eff", JpegFixtureReadFile(folder.Path("ours.eff"))});

    ExifFixture exif;
    // The first EXIF file carries a JPEG thumbnail. The second switches to big-endian byte order
    // and compression 1, with 48 * 40 * 3 = 5760 raw RGB bytes as its thumbnail.
    exif.thumbnail = JpegFixtureEncode(JpegFixtureKind::Rgb, photo.data(), 48, 40);
    all.push_back({"exif6.jpg", ExifFixtureFile(exif)});
    exif.bigEndian = true;
    exif.compression = 1;
    exif.width = 48;
    exif.height = 40;
    exif.stripByteCounts = 48 * 40 * 3;
    exif.thumbnail = photo;
    all.push_back({"exif1.jpg", ExifFixtureFile(exif)});
    return all;
}

// Runs every reader on the file; each must fail cleanly or succeed, and leave
// nothing half-made behind.
void ReadEveryWay(const std::string& path)
{
    CJpegFile jpeg;
    CEFFFile eff;
    // An ASSERT inside the lambda returns only from the lambda, so the remaining reads still run
    // after a failed check.
    auto checkImage = [](int result, const CImage& image) {
        ASSERT_GE(result, 0);
        ASSERT_LE(result, 8);
        if (result != 0) {
            ASSERT_FALSE(image.IsValid());
        }
    };
    // Frees both buffers whatever the result, so no ReadBuffer call leaves an allocation behind.
    auto checkBuffer = [](int result, std::uint8_t* pixels, std::uint8_t* plane) {
        ASSERT_GE(result, 0);
        ASSERT_LE(result, 8);
        if (result != 0) {
            ASSERT_EQ(pixels, nullptr);
            ASSERT_EQ(plane, nullptr);
        }
        PageFree(pixels);
        PageFree(plane);
    };
    // Reader 0 is the JPEG codec and reader 1 the EFF codec. The same image object is reused by
    // Read and then ReadScaled.
    for (int reader = 0; reader < 2; ++reader) {
        CImageFile& file = reader == 0 ? static_cast<CImageFile&>(jpeg) : eff;
        CImage image;
        checkImage(file.Read(path, &image), image);
        SIZE picture;
        double scale = 0;
        checkImage(file.ReadScaled(path, &image, 30, 30, &picture, &scale, 0, reader, nullptr), image);
        std::uint8_t* pixels = nullptr;
        std::uint8_t* plane = nullptr;
        SIZE size;
        const int result = file.ReadBuffer(path, &pixels, &plane, &size, nullptr);
        checkBuffer(result, pixels, plane);
    }
    CImage thumbnail;
    checkImage(jpeg.ReadExifThumbnail(path, &thumbnail), thumbnail);
    checkImage(eff.ReadThumbnail(path, 0, &thumbnail, nullptr), thumbnail);
    EffHeaderRecord record;
    // The header read's result is not checked; the call only has to return.
    eff.ReadEffHeader(path, &record);
}

TEST(JpegFileCorruptTest, TruncatedAndCorruptedCopiesOfEveryFixtureFailCleanly)
{
    FixtureFolder folder;
    const std::string path = folder.Path("copy.jpg");
    for (const NamedFixture& fixture : AllFixtures(folder)) {
        SCOPED_TRACE(fixture.name);
        const std::size_t size = fixture.bytes.size();
        // For a file under 40 bytes, size - 40 wraps to a huge unsigned value; the cut >= size
        // check below skips it, as it skips 100 for files of 100 bytes or fewer.
        for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(12),
                                std::size_t(100), size / 4, size / 2, size - 40, size - 2, size - 1}) {
            if (cut >= size)
                continue;
            SCOPED_TRACE("cut " + std::to_string(cut));
            WriteFixtureFile(path,
                             std::vector<std::uint8_t>(fixture.bytes.begin(), fixture.bytes.begin() + cut));
            ReadEveryWay(path);
        }
        for (int n = 1; n < 24; ++n) {
            // Spreads 23 damage points over the file: for 1000 bytes, n = 1 gives 2 + 997/24 = 43
            // and n = 23 gives 957. Since at >= 2, the second write lands at at/2 + 1 >= 2, so the
            // first two bytes are never touched.
            const std::size_t at = 2 + (size - 3) * n / 24;
            SCOPED_TRACE("corrupt " + std::to_string(at));
            auto copy = fixture.bytes;
            copy[at] ^= 0xA5;
            copy[at / 2 + 1] = 0xFF;
            WriteFixtureFile(path, copy);
            ReadEveryWay(path);
        }
    }
}

TEST(JpegFileCorruptTest, TruncatedStreamEndsWithTheShortReadResult)
{
    FixtureFolder folder;
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (NamedFixture& f : AllFixtures(folder))
        files[f.name] = std::move(f.bytes);
    struct Case
    {
        std::string name;
        bool eff;
    };
    for (const Case& c : {Case{"rgb.jpg", false}, Case{"ycck.jpg", false}, Case{"ours.eff", true}}) {
        SCOPED_TRACE(c.name);
        const auto& bytes = files[c.name];
        const std::string path = folder.Path("cut");
        WriteFixtureFile(path,
                         std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() * 3 / 4));
        CImage image;
        EXPECT_EQ(c.eff ? CEFFFile().Read(path, &image) : CJpegFile().Read(path, &image), 3);
        EXPECT_FALSE(image.IsValid());
    }
}

// Data cut short and then closed with an end marker is as damaged as data
// cut without one; a few stray bytes between segments leave the picture whole.
TEST(JpegFileCorruptTest, CutDataClosedByAnEndMarkerFailsButStrayBytesRead)
{
    FixtureFolder folder;
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (NamedFixture& f : AllFixtures(folder))
        files[f.name] = std::move(f.bytes);
    const auto& bytes = files["rgb.jpg"];
    ASSERT_GT(bytes.size(), 100u);
    // Keeps the first half and closes it with the FF D9 end-of-image marker.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    cut.push_back(0xFF);
    cut.push_back(0xD9);
    const std::string cutPath = folder.Path("cut.jpg");
    WriteFixtureFile(cutPath, cut);
    CImage image;
    EXPECT_EQ(CJpegFile().Read(cutPath, &image), 3);
    std::uint8_t* pixels = nullptr;
    std::uint8_t* plane = nullptr;
    SIZE size{};
    EXPECT_EQ(CJpegFile().ReadBuffer(cutPath, &pixels, &plane, &size, nullptr), 3);
    PageFree(pixels);
    PageFree(plane);
    // Reading the same cut file through an open FILE must give the same result.
    std::FILE* stream = std::fopen(cutPath.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    CImage streamed;
    EXPECT_EQ(CJpegFile().ReadStream(stream, &streamed), 3);
    std::fclose(stream);

    // Stray bytes after the first segment that follows the start marker.
    ASSERT_EQ(bytes[2], 0xFF);
    // The big-endian segment length at offsets 4 and 5 counts itself but not its two marker bytes.
    // A length of 16 therefore ends the segment at offset 20, where the stray bytes go.
    const std::size_t firstEnd = 4 + (static_cast<std::size_t>(bytes[4]) << 8 | bytes[5]);
    std::vector<std::uint8_t> stray(bytes.begin(), bytes.begin() + firstEnd);
    stray.insert(stray.end(), {0x00, 0x12, 0x34});
    stray.insert(stray.end(), bytes.begin() + firstEnd, bytes.end());
    const std::string strayPath = folder.Path("stray.jpg");
    WriteFixtureFile(strayPath, stray);
    const std::string refPath = folder.Path("ref.jpg");
    WriteFixtureFile(refPath, bytes);
    CImage good, reference;
    // Heights and row widths are compared first, so the memcmp covers the same number of bytes in
    // both pictures.
    ASSERT_EQ(CJpegFile().Read(strayPath, &good), 0);
    ASSERT_EQ(CJpegFile().Read(refPath, &reference), 0);
    ASSERT_EQ(good.GetHeight(), reference.GetHeight());
    ASSERT_EQ(good.GetRowBytes(), reference.GetRowBytes());
    EXPECT_EQ(std::memcmp(good.GetBits(), reference.GetBits(),
                          static_cast<std::size_t>(good.GetRowBytes()) * good.GetHeight()),
              0);
}

} // namespace

namespace {

// A small file whose frame header claims a picture its data could never hold.
std::vector<std::uint8_t> WithHugeFrame(std::vector<std::uint8_t> bytes)
{
    // Finds the first baseline frame marker FF C0. After it come a two-byte length and a precision
    // byte, so i+5..i+6 hold the height and i+7..i+8 the width, both big-endian. The bound i + 9 <
    // size keeps i+8 in range.
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = bytes[i + 7] = 0xEA; // 60000 x 60000
            bytes[i + 6] = bytes[i + 8] = 0x60;
            break;
        }
    if (bytes.size() >= 2)
        bytes.resize(bytes.size() - 2); // no end of image: the decoder asks for more instead of refusing
    return bytes;
}

TEST(JpegFileCorruptTest, FrameLargerThanItsDataCouldHoldIsRefusedBeforeAllocating)
{
    FixtureFolder folder;
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (NamedFixture& f : AllFixtures(folder))
        files[f.name] = std::move(f.bytes);
    struct Case
    {
        std::string name;
        bool eff;
    };
    // Four components without restart markers reach the EFF reader's own check.
    for (const Case& c : {Case{"rgb.jpg", false}, Case{"ycck.jpg", false}, Case{"ycck.jpg", true}}) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path("huge");
        WriteFixtureFile(path, WithHugeFrame(files[c.name]));
        CImage image;
        const bool eff = c.eff;
        // Both readers must refuse with 8 and leave no image. The YCCK file is run twice, once
        // through the EFF reader.
        EXPECT_EQ(eff ? CEFFFile().Read(path, &image) : CJpegFile().Read(path, &image), 8);
        EXPECT_FALSE(image.IsValid());
    }
}

} // namespace
