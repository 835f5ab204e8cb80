// Progressive JPEG files that repeat a scan: a file read refuses one that
// overdraws the codec's budget of block visits as a damaged one, a file of as
// many scans as the budget allows still reads whole, and so do progressions
// as encoders and people script them.
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageTestSupport.h"
#include "Jpeg/JpegScanLimit.h"
#include "Jpeg/support/PhotoJpeg.h"
#include "support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The grey picture's every scan visits all of its blocks: the budget allows
// this many scans.
constexpr int kMostScans = ZAV_JPEG_VISITS_PER_BLOCK;

TEST(JpegFileScanLimit, FileReadRefusesMoreScansThanTheLimitAndReadsAsManyAsIt)
{
    constexpr int kSide = 32;
    FixtureFolder folder;
    const std::vector<std::uint8_t> two = RepeatedScanJpeg(kSide, kSide, 2);
    ASSERT_FALSE(two.empty());
    WriteFixtureFile(folder.Path("two.jpg"), two);
    CImage expected;
    ASSERT_EQ(CJpegFile().Read(folder.Path("two.jpg"), &expected), 0);

    struct Case
    {
        int scans;
        int result;
    };
    for (const Case c : {Case{kMostScans, 0}, Case{kMostScans + 1, 8}, Case{20000, 8}}) {
        SCOPED_TRACE(c.scans);
        const std::string path = folder.Path(std::to_string(c.scans) + ".jpg");
        const std::vector<std::uint8_t> stream = RepeatedScanJpeg(kSide, kSide, c.scans);
        ASSERT_FALSE(stream.empty());
        WriteFixtureFile(path, stream);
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

// Progressions real files use: the library's default one and scripts of up to
// a scan per AC coefficient, in grey and colour, subsampled or not.
TEST(JpegFileScanLimit, RealProgressionsReadAsTheirBaselineTwin)
{
    struct Case
    {
        const char* name;
        PhotoCoding coding;
    };
    const Case cases[] = {
        {"default 4:2:0", PhotoCoding{.progressive = true}},
        {"default 4:4:4", PhotoCoding{.hSamp = 1, .vSamp = 1, .progressive = true}},
        {"default grey", PhotoCoding{.progressive = true, .grey = true}},
        {"61 scans 4:2:0", PhotoCoding{.progressive = true, .acScans = 20}},
        {"61 scans 4:4:4", PhotoCoding{.hSamp = 1, .vSamp = 1, .progressive = true, .acScans = 20}},
        {"a scan per coefficient, grey", PhotoCoding{.progressive = true, .acScans = 63, .grey = true}},
        {"a scan per coefficient, 4:4:4",
         PhotoCoding{.hSamp = 1, .vSamp = 1, .progressive = true, .acScans = 63}},
    };
    FixtureFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoCoding baseline = c.coding;
        baseline.progressive = false;
        baseline.acScans = 0;
        WriteFixtureFile(folder.Path("progressive.jpg"), PhotoJpeg(203, 157, c.coding, 7));
        WriteFixtureFile(folder.Path("baseline.jpg"), PhotoJpeg(203, 157, baseline, 7));
        CImage image, twin;
        ASSERT_EQ(CJpegFile().Read(folder.Path("progressive.jpg"), &image), 0);
        ASSERT_EQ(CJpegFile().Read(folder.Path("baseline.jpg"), &twin), 0);
        ASSERT_EQ(image.GetWidth(), 203);
        ASSERT_EQ(image.GetHeight(), 157);
        // The same coefficients, decoded by another transform and upsampling.
        int worst = 0;
        for (int y = 0; y < 157; ++y)
            for (int x = 0; x < 203; ++x)
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(int(imagetest::PixelAt(image, x, y) >> shift & 0xFF) -
                                                     int(imagetest::PixelAt(twin, x, y) >> shift & 0xFF)));
        EXPECT_LE(worst, 4);
    }
}
