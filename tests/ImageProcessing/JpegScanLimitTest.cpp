// Progressive JPEG files that repeat a scan: every read through the library
// stops at the scan past the limit, the file refused as a damaged one, and a
// file of as many scans as the limit allows still reads whole.
#include "ImageProcessing/JpegScanLimit.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegBlockTurn.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/JpegLibReader.h"
#include "ImageTestSupport.h"
#include "support/FixtureFiles.h"
#include "support/PhotoJpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 32;

std::vector<std::uint8_t> WithScans(int scans)
{
    std::vector<std::uint8_t> stream = RepeatedScanJpeg(kSide, kSide, scans);
    EXPECT_FALSE(stream.empty());
    return stream;
}

struct FileClose
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct LibDestroy
{
    void operator()(ZavJpegLib* lib) const { ZavJpegLibDestroy(lib); }
};

} // namespace

// The library stops reading within a scan or so of the limit: the stream is
// left far from its end, not read to it.
TEST(JpegScanLimit, LibraryReaderStopsAtTheScanPastTheLimit)
{
    const std::vector<std::uint8_t> stream = WithScans(20000);
    const std::vector<std::uint8_t> two = WithScans(2);
    std::unique_ptr<std::FILE, FileClose> file(std::tmpfile());
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fwrite(stream.data(), 1, stream.size(), file.get()), stream.size());
    std::rewind(file.get());
    std::unique_ptr<ZavJpegLib, LibDestroy> lib(ZavJpegLibCreate());
    ASSERT_TRUE(lib);
    ZavJpegLibInfo info{};
    ASSERT_EQ(ZavJpegLibReadHeader(lib.get(), file.get(), &info), 1);
    EXPECT_EQ(ZavJpegLibStart(lib.get(), ZAV_JPEG_OUT_GREY), 0);
    // Each repeat is a few dozen bytes; the library reads ahead in 4096-byte steps.
    const long scanBytes = static_cast<long>(stream.size() - two.size()) / (20000 - 2);
    EXPECT_LT(std::ftell(file.get()), (ZAV_JPEG_MOST_SCANS + 2) * scanBytes + 2 * 4096L + long(two.size()));
}

TEST(JpegScanLimit, FileReadRefusesMoreScansThanTheLimitAndReadsAsManyAsIt)
{
    FixtureFolder folder;
    const std::vector<std::uint8_t> two = WithScans(2);
    WriteFixtureFile(folder.Path("two.jpg"), two);
    CImage expected;
    ASSERT_EQ(CJpegFile().Read(folder.Path("two.jpg"), &expected), 0);

    struct Case
    {
        int scans;
        int result;
    };
    for (const Case c : {Case{ZAV_JPEG_MOST_SCANS, 0}, Case{ZAV_JPEG_MOST_SCANS + 1, 8}, Case{20000, 8}}) {
        SCOPED_TRACE(c.scans);
        const std::string path = folder.Path(std::to_string(c.scans) + ".jpg");
        WriteFixtureFile(path, WithScans(c.scans));
        CImage image;
        ASSERT_EQ(CJpegFile().Read(path, &image), c.result);
        if (c.result != 0) {
            EXPECT_FALSE(image.IsValid());
            continue;
        }
        ASSERT_EQ(image.GetWidth(), int(kSide));
        ASSERT_EQ(image.GetHeight(), int(kSide));
        for (int y = 0; y < int(kSide); ++y)
            for (int x = 0; x < int(kSide); ++x)
                ASSERT_EQ(imagetest::PixelAt(image, x, y), imagetest::PixelAt(expected, x, y))
                    << x << "," << y;
    }
}

// Turning a photo's blocks reads them all through the library as well.
TEST(JpegScanLimit, BlockTurnRefusesMoreScansThanTheLimit)
{
    for (const int scans : {ZAV_JPEG_MOST_SCANS, ZAV_JPEG_MOST_SCANS + 1, 20000}) {
        SCOPED_TRACE(scans);
        const std::vector<std::uint8_t> stream = WithScans(scans);
        ZavJpegTurnPlan plan{};
        ZavJpegTurnSource* source =
            ZavJpegTurnRead(stream.data(), stream.size(), ZavJpegTurn{1, 1, 0}, 64u << 20, &plan);
        EXPECT_EQ(source != nullptr, scans <= ZAV_JPEG_MOST_SCANS);
        if (source) {
            EXPECT_EQ(plan.width, kSide);
        }
        ZavJpegTurnRelease(source);
    }
}
