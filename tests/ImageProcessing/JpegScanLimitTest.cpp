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
#include "support/LibJpegJump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 32;

// A grey progressive stream of two scans, its DC and then all of its AC
// coefficients at full precision; such a scan repeated decodes to the same
// coefficients, so the library takes every repeat without a warning.
std::vector<std::uint8_t> TwoScanProgressive()
{
    std::vector<std::uint8_t> grey(kSide * kSide);
    for (std::uint32_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint8_t>((i * 37) ^ (i / kSide * 11));
    static const jpeg_scan_info kScans[2] = {{1, {0, 0, 0, 0}, 0, 0, 0, 0}, {1, {0, 0, 0, 0}, 1, 63, 0, 0}};
    std::vector<std::uint8_t> stream;
    const bool ok = LibJpegEncode(true, stream, [&](jpeg_compress_struct& info) {
        info.image_width = kSide;
        info.image_height = kSide;
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&info);
        info.scan_info = kScans;
        info.num_scans = 2;
        jpeg_start_compress(&info, TRUE);
        WriteLibJpegRows(info, grey.data(), kSide, kSide);
        jpeg_finish_compress(&info);
    });
    EXPECT_TRUE(ok);
    return stream;
}

// The stream with its last scan (its header and data) `repeats` times more.
std::vector<std::uint8_t> WithScans(int scans)
{
    const std::vector<std::uint8_t> two = TwoScanProgressive();
    const std::uint8_t sos[2] = {0xFF, 0xDA};
    const auto last = std::find_end(two.begin(), two.end(), sos, sos + 2);
    EXPECT_NE(last, two.end());
    EXPECT_TRUE(two.size() >= 2 && two[two.size() - 2] == 0xFF && two.back() == 0xD9);
    const auto eoi = two.end() - 2;
    std::vector<std::uint8_t> out(two.begin(), eoi);
    for (int i = 2; i < scans; ++i)
        out.insert(out.end(), last, eoi);
    out.insert(out.end(), eoi, two.end());
    return out;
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
    const std::vector<std::uint8_t> two = TwoScanProgressive();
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
    const std::vector<std::uint8_t> two = TwoScanProgressive();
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
